// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "app/frame_failure_line.h"
#include "app/window_messages.h"
#include "display/analog_gauge.h"
#include "display/lcd_panel.h"
#include "display/limit_panel.h"
#include "link/link_watchdog.h"
#include "link/usb_adapter_link.h"
#include "log/trend_chart.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

namespace kx::app {

namespace {

QString text(std::string_view view)
{
    return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

} // namespace

void TFCOMM::receiveSerial(const char *data, std::int32_t size)
{
    if (!m_receiver)
        return;
    const WindowMessages::TickScope tick(*m_messages);
    // A frame that fails ends the receiver's block; handed one byte at a time, a failed frame
    // never hides the frames after it in the same block.
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(data);
    for (std::int32_t i = 0; i < size; ++i)
        if (const meter::Failure failure = m_receiver(m_meter, frameInputs(), m_frameEnds, bytes + i, 1))
            m_frameFailures->report(QString::fromStdString(*failure));
    showDecodedFrames();
}

meter::FrameInputs TFCOMM::frameInputs() const
{
    return {.MaxLimit = m_Panel3->MaxLimit(),
            .MinLimit = m_Panel3->MinLimit(),
            .SetMaxB = m_Panel3->SetMaxBChecked(),
            .SetMinB = m_Panel3->SetMinBChecked(),
            .BtFill = m_Chtshow->BtFillChecked(),
            .chartLive = m_Chtshow->chartLive()};
}

void TFCOMM::applyFrame(const meter::FrameResult &r)
{
    m_lcd = r.lcd;
    if (r.usbText)
        m_usbLink->ShowUsbFrame(text(*r.usbText));
    if (!r.decoded)
        return;
    m_KD->showCONok();
    m_linkIdleTicks = 0;
    if (r.memoLine)
        m_Memo1.append(*r.memoLine);
    if (r.frequencyAxis) {
        m_KD->KDsetup(1);
        m_Chtshow->setChartLeftAxis(-*r.frequencyAxis, *r.frequencyAxis);
    }
    if (r.alarm) {
        if (*r.alarm)
            MessageBeep();
        m_KD->setOltextVisible(*r.alarm);
    }
    if (r.newChartSeries) {
        m_Chtshow->ShowSeries(*r.newChartSeries);
        m_Chtshow->BtNewClick();
    }
    if (r.minMax)
        m_Panel3->setMinMaxCaptions(r.minMax->MaxText, r.minMax->MinText, r.minMax->MaxTextU, r.minMax->MinTextU);
    if (r.gauge)
        m_KD->KDrun(*r.gauge);
    if (r.offeredToLog)
        INDataToTable();
    // A position past either end is drawn at that end; the bar would otherwise keep its old value.
    if (r.bar)
        m_barPosition = *r.bar;
    if (r.chartPoint) {
        m_Chtshow->Series1Add(*r.chartPoint);
        if (r.followNewestPage) {
            const std::int32_t page = m_Chtshow->chartPageCount();
            m_Chtshow->setChartPage(page);
            m_Chtshow->setBt10Caption(QString::number(page));
        }
        m_Chtshow->Series2Add(*r.chartPoint);
    }
}

// The LCD and the bar follow once per block of bytes, however many frames it held (a block at
// 19200 bit/s carries about nine).
void TFCOMM::showDecodedFrames()
{
    m_Panel1->render(m_lcd);
    if (m_barPosition) {
        QProgressBar *bar = m_controls.PBar2;
        const int position = std::clamp(*std::exchange(m_barPosition, std::nullopt), bar->minimum(), bar->maximum());
        // The bar would repaint itself, and with it everything else waiting, the moment its value
        // changes; it is drawn with the rest of the window instead (enabling updates asks for it),
        // and only when it moves.
        if (position != bar->value()) {
            bar->setUpdatesEnabled(false);
            bar->setValue(position);
            bar->setUpdatesEnabled(true);
        }
    }
}

void TFCOMM::ConTimerTimer()
{
    const WindowMessages::TickScope tick(*m_messages);
    if (link::linkWatchdogTick(m_linkIdleTicks)) {
        m_usbLink->UsbIdleCheck();
        m_KD->showCONokN();
    }
}

void TFCOMM::MessageBeep()
{
    if (m_services.beep)
        m_services.beep();
    else
        QApplication::beep();
}

// A log that cannot keep the reading says so once (the log reports its first lost reading); the
// gauge, bar and chart still show the reading.
void TFCOMM::INDataToTable()
{
    const meter::ReadingState &s = m_meter.state;
    const log::LoggedReading reading{QString::fromStdString(s.DisplayText), QString::fromStdString(s.CouplingText),
                                     QString::fromStdString(s.UnitText), QString::fromStdString(s.RangeModeText),
                                     s.ReadingValue};
    if (log::Status status = m_readingLog->offer(reading); !status.ok())
        m_messages->error(status.error);
}

} // namespace kx::app
