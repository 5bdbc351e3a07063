// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/window_controls.h"
#include "app/window_services.h"
#include "log/log_prompts.h"
#include "log/reading_log.h"
#include "log/log_files.h"
#include "log/work_progress_dialog.h"
#include "meter/frame_memo.h"
#include "meter/meter.h"

#include <QMainWindow>

#include <memory>

class QSessionManager;
class QTimer;

namespace kx::display {
class AnalogGauge;
class LcdPanel;
class LimitPanel;
} // namespace kx::display

namespace kx::link {
class ExclusiveToggleGroup;
class THidDeviceController;
class UsbAdapterLink;
class SerialConnectionControls;
class TSerialPortDriver;
} // namespace kx::link

namespace kx::log {
class LogGrid;
class LogTable;
class TrendChart;
} // namespace kx::log

namespace kx::app {

class FrameFailureLine;
struct WindowLayout;
class WindowMessages;

// `TFCOMM`, the one main window (`FCOMM`): it owns every component and control, places them, wires
// their events, runs the start-up sequence and ends the run. The behaviour lives in the
// components; the window hands the data path what the user set and applies what each frame does.
class TFCOMM : public QMainWindow {
public:
    explicit TFCOMM(WindowServices services = {}, QWidget *parent = nullptr);
    ~TFCOMM() override;

    // The window paints at most once in this time, as often as the chart and the log grid take new
    // readings and as a person can follow; what changed meanwhile is painted together.
    static constexpr int kPaintIntervalMs = 200;

    meter::Meter &meter() { return m_meter; }
    link::TSerialPortDriver &COMM2() { return *m_COMM2; }
    link::THidDeviceController &HidCtl() { return *m_HidCtl; }
    log::LogTable &T38BDB() { return *m_T38BDB; }
    const meter::FrameMemo &Memo1() const { return m_Memo1; }

    // The exits "Exit" (menu and panel) and "EXIT": ask about unsaved readings, close the log and
    // end the run.
    void BtExit1Click();
    void BitBtn1Click() { BtExit1Click(); }

    // `INDataToTable`: the reading of the last decoded frame offered to the log, which decides
    // itself whether it records it; a log that cannot keep it says so.
    void INDataToTable();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createComponents(QWidget *client);
    void bindLog();
    void bindUsbLink();
    void buildMenu();
    void centreOnScreen();
    void FormCreate();
    void ConTimerTimer();
    void receiveSerial(const char *data, std::int32_t size);
    // What the limits, the check boxes and the chart are set to, for the next frame.
    meter::FrameInputs frameInputs() const;
    // Does what one frame end does to the window's components.
    void applyFrame(const meter::FrameResult &result);
    void showDecodedFrames();
    void MessageBeep();
    bool askBeforeDiscarding();
    void endRun();
    void commitData(QSessionManager &manager);
    void RecordNewClick();
    void BtPrintClick();
    log::FileDialogs &fileDialogs();
    log::WorkWatcher &workWatcher();
    // Says why not, when long work holds the log: the run does not end under it.
    bool refusedWhileHeld();

    const WindowLayout &m_layout;
    QSize m_fixedSize;
    // Set while the window asks to be put back to its size after a resize from outside.
    bool m_undoingResize = false;
    WindowServices m_services;
    log::WidgetMessageBoxes m_widgetBoxes{this};
    log::WidgetFileDialogs m_widgetDialogs{this};
    log::ProgressDialogWatcher m_progressDialog{this};
    log::SystemClock m_systemClock;
    WindowMessages *m_messages = nullptr;
    meter::Meter m_meter;
    meter::ReceiveHandler m_receiver = nullptr;
    meter::RangeCode m_rangeCode = meter::RangeCode::Range4;
    meter::FrameSink m_frameEnds;
    meter::FrameMemo m_Memo1;
    // The LCD and the bar's position from the last frame, until the block of bytes is done.
    meter::LcdModel m_lcd;
    std::optional<std::int32_t> m_barPosition;
    // Watchdog ticks since the last decoded frame.
    std::int32_t m_linkIdleTicks = 0;

    WindowControls m_controls;
    display::LcdPanel *m_Panel1 = nullptr;
    display::LimitPanel *m_Panel3 = nullptr;
    display::AnalogGauge *m_KD = nullptr;
    log::TrendChart *m_Chtshow = nullptr;
    log::LogGrid *m_DBGrid1 = nullptr;
    FrameFailureLine *m_frameFailures = nullptr;

    link::TSerialPortDriver *m_COMM2 = nullptr;
    link::ExclusiveToggleGroup *m_connectGroup = nullptr;
    std::unique_ptr<link::SerialConnectionControls> m_serialControls;
    link::THidDeviceController *m_HidCtl = nullptr;
    // Goes before the controller: it hands its devices back.
    std::unique_ptr<link::UsbAdapterLink> m_usbLink;

    log::LogTable *m_T38BDB = nullptr;
    std::unique_ptr<log::ReadingLog> m_readingLog;
    std::unique_ptr<log::LogFiles> m_logFiles;
    QTimer *m_ConTimer = nullptr;
    QTimer *m_Trecord = nullptr;
    bool m_ending = false;
    // The log's size when the desktop session last asked about unsaved readings; -1: never.
    std::int64_t m_answeredAtCount = -1;
};

} // namespace kx::app
