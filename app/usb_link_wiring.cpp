// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "app/frame_failure_line.h"
#include "app/window_messages.h"
#include "link/hid_device_controller.h"
#include "link/hid_udev_platform.h"
#include "link/usb_adapter_link.h"
#include "meter/usb_report_handlers.h"

namespace kx::app {

// `HidCtl` and the USB adapter link: taking over the controller's events fills the device list, as
// loading the window's layout does, before the start-up sequence.
void TFCOMM::bindUsbLink()
{
    m_HidCtl = new link::THidDeviceController(
        m_services.hidPlatform ? m_services.hidPlatform : link::makeUdevHidPlatform(), this);
    m_HidCtl->setObjectName(QStringLiteral("HidCtl"));
    // Each report is handed over from the reader thread and handled here like a poll tick.
    const auto handler = [this](meter::UsbReportHandler decode) {
        return [this, decode](meter::UsbReports &reports, std::uint8_t id, const std::uint8_t *data,
                              std::uint16_t size) {
            const WindowMessages::TickScope tick(*m_messages);
            meter::UsbReportResult result = decode(m_meter, frameInputs(), reports, id, data, size);
            if (result.frame)
                applyFrame(*result.frame);
            showDecodedFrames();
            return std::move(result.outcome);
        };
    };
    link::UsbAdapterHooks hooks;
    hooks.segmentData = handler(&meter::HidSegmentData);
    hooks.connectData = handler(meter::kUsbConnectHandler);
    hooks.messages = [this](const QString &text) { m_messages->information(text); };
    hooks.frameFailure = [this](const std::string &failure) { m_frameFailures->report(QString::fromStdString(failure)); };
    hooks.idleThreshold = meter::kUsbIdleThreshold;
    m_usbLink = std::make_unique<link::UsbAdapterLink>(
        link::UsbAdapterWidgets{m_controls.DevListBox, m_controls.HistoryListBox, m_controls.USBCon,
                                m_controls.ReadBtn, m_controls.SetFeature, m_controls.ClearBtn, m_controls.InfoBtn,
                                m_controls.USBtxt},
        *m_HidCtl, std::move(hooks), this);
}

} // namespace kx::app
