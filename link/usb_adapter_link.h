// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/hid_device_controller.h"
#include "link/hid_feature_sender.h"
#include "meter/usb_reports.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace kx::link {

// The USB adapter's controls, created and placed by the window; the link gives them captions,
// names and behaviour.
struct UsbAdapterWidgets {
    QListWidget *DevListBox = nullptr;     // one entry per HID device
    QListWidget *HistoryListBox = nullptr; // what happened, newest selected
    QPushButton *USBCon = nullptr;         // "USB Connect", a toggle of the exclusive group
    QPushButton *ReadBtn = nullptr;        // "Read", a toggle of the exclusive group
    QPushButton *SetFeature = nullptr;     // "SetFeature"
    QPushButton *ClearBtn = nullptr;       // "Clear"
    QPushButton *InfoBtn = nullptr;        // "Info"
    QLabel *USBtxt = nullptr;              // the last gathered frame (written by the data path)
};

// A report handler of the window's data path: HidSegmentData or HidExtendedData run on the
// window's Meter with the link's gathering state.
using UsbReportHandler = std::function<meter::UsbReportOutcome(meter::UsbReports &reports, std::uint8_t ReportID,
                                                               const std::uint8_t *Data, std::uint16_t Size)>;

struct UsbAdapterHooks {
    // "Read" (both builds): the segment-frame handler.
    UsbReportHandler segmentData;
    // "USB Connect": the build's handler (HidExtendedData in the 40000-count build, HidSegmentData
    // in the 4000-count build).
    UsbReportHandler connectData;
    // An information message; the window shows it after the current event or tick.
    std::function<void(const QString &)> messages;
    // A frame from the adapter that failed to decode, or reports lost; reading goes on.
    std::function<void(const std::string &)> frameFailure;
    // Idle reports after which the meter counts as silent: kx::meter::kUsbIdleThreshold.
    std::int32_t idleThreshold = 0;
    // How long the adapter may take to answer its feature report.
    std::chrono::milliseconds featureReportBound{2000};
};

// The USB adapter link of the main window: the device list and history, "USB Connect", "Read",
// "SetFeature", "Clear" and "Info" on the HID controller `HidCtl`. Taking over the controller's
// events fills the device list at once and selects the "USB to Serial" adapter. While "USB
// Connect" is down its adapter is read through every change of other devices; when the adapter is
// gone, or does not take its feature report, "USB Connect" rises and the user is told. Construct it
// after the controller and destroy it before: it releases its devices when it goes.
class UsbAdapterLink : public QObject {
public:
    UsbAdapterLink(const UsbAdapterWidgets &widgets, THidDeviceController &HidCtl, UsbAdapterHooks hooks,
                   QObject *parent = nullptr);
    ~UsbAdapterLink() override;

    // The watchdog's USB idle check, run on each tick that shows the no-link icon, before the
    // switch: after the threshold of idle reports reading stops and the user is told to check the
    // meter.
    void UsbIdleCheck();

    // The actions, bound to the buttons' clicks.
    void USBConClick();
    void ReadBtnClick();
    void SetFeatureClick();
    void ClearBtnClick();
    void InfoBtnClick();

    // `USBtxt` shows a gathered frame's digits, and reads them with what they are.
    void ShowUsbFrame(const QString &frame);

    // The device the last USB action worked on; never a released one.
    THidDevice *CurrentDevice() const { return m_current; }
    // The adapter "USB Connect" reads while it is down; none otherwise.
    THidDevice *ConnectedDevice() const { return m_connected; }
    const meter::UsbReports &Reports() const { return m_gathering; }

private:
    // The controller's events.
    void HidCtlArrival(THidDevice *HidDev);
    void HidCtlRemoval(THidDevice *HidDev);
    void HidCtlDeviceChange();
    bool HidCtlEnumerate(THidDevice *HidDev, std::int32_t Idx);
    void HidCtlDeviceDataError(THidDevice *HidDev, std::uint32_t Error);
    // Reports were lost while the window was busy beyond the reader's queue.
    void HidDataLost(THidDevice *HidDev, std::uint32_t Lost);

    void bindWidgets();
    // Hands every listed device but KEPT back to the controller without its data handler, so that
    // the unclaimed twins start without one and nothing reads until an action starts it again.
    void ReleaseDevices(THidDevice *kept = nullptr);
    // Stops reading the connected adapter, if any.
    void Disconnect();
    // Reading through "USB Connect" has ended without the user: the button rises, the history gets
    // LINE (if any) and the user MESSAGE, right after the event that ended it.
    void ConnectionLost(const std::string &line, const QString &message);
    // The connected adapter is gone.
    void AdapterGone();
    // Sends the adapter's feature report to DEVICE off this thread; a failure is said in the
    // history and ends the reading of that adapter.
    void SendAdapterSettings(THidDevice &device);
    // The device of the selected entry, or none when the list is empty or nothing is selected.
    THidDevice *SelectedDevice() const;
    void AddHistory(const std::string &line);
    void Report(const UsbReportHandler &handler, std::uint8_t ReportID, const std::uint8_t *Data, std::uint16_t Size);
    void UpdateConnectTooltip();

    UsbAdapterWidgets m_widgets;
    THidDeviceController &m_HidCtl;
    UsbAdapterHooks m_hooks;
    // The claimed device of each DevListBox entry, row by row (none where the claim failed).
    std::vector<THidDevice *> m_listDevices;
    THidDevice *m_current = nullptr;
    THidDevice *m_connected = nullptr;
    meter::UsbReports m_gathering;
    HidFeatureSender m_featureSender;
    THidDataEvent m_HidSegmentData;
    THidDataEvent m_HidConnectData;
};

} // namespace kx::link
