// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/usb_adapter_link.h"

#include "display/readout_name.h"
#include "link/hid_device_texts.h"
#include "link/hid_read_thread.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <cstring>

namespace kx::link {

namespace {

// The adapter's feature report: report ID 0, the bit rate 2400 (little-endian), then 3 and zeros.
constexpr std::array<std::uint8_t, 10> kAdapterFeatureReport{0x00, 0x60, 0x09, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00};
// The entry text that HidCtlDeviceChange selects when no adapter is being read on.
constexpr const char *kAdapterProduct = "USB to Serial";
// History lines kept; the oldest go first. A meter read for hours adds a line per data report.
constexpr int kHistoryLines = 1000;

constexpr const char *kGoneMessage = "The USB interface cable was removed: the meter is no longer read. "
                                     "Plug it in again and press \"USB Connect\".";
constexpr const char *kSettingsMessage = "The USB interface cable did not take its settings (%1): the meter is not "
                                         "read. Plug it in again and press \"USB Connect\".";

// Converts the std::string texts of the meter and device helpers for the list widgets.
QString qs(const std::string &text) { return QString::fromStdString(text); }

void name(QWidget *widget, const char *objectName, const QString &caption)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(caption);
}

} // namespace

// Both data events wrap Report with one of the hooks' handlers. They share m_gathering, so a frame
// is gathered the same way whichever button started the reading.
UsbAdapterLink::UsbAdapterLink(const UsbAdapterWidgets &widgets, THidDeviceController &controller,
                               UsbAdapterHooks hooks, QObject *parent)
    : QObject(parent), m_widgets(widgets), m_HidCtl(controller), m_hooks(std::move(hooks)),
      m_featureSender(m_hooks.featureReportBound),
      m_HidSegmentData([this](THidDevice *, std::uint8_t id, const std::uint8_t *data, std::uint16_t size) {
          Report(m_hooks.segmentData, id, data, size);
      }),
      m_HidConnectData([this](THidDevice *, std::uint8_t id, const std::uint8_t *data, std::uint16_t size) {
          Report(m_hooks.connectData, id, data, size);
      })
{
    // Widgets are bound before the controller's events are taken over, since every event handler
    // writes to them.
    bindWidgets();
    m_HidCtl.SetOnArrival([this](THidDevice *HidDev) { HidCtlArrival(HidDev); });
    m_HidCtl.SetOnEnumerate([this](THidDevice *HidDev, std::int32_t Idx) { return HidCtlEnumerate(HidDev, Idx); });
    m_HidCtl.SetOnDeviceChange([this] { HidCtlDeviceChange(); });
    m_HidCtl.SetOnDeviceDataError([this](THidDevice *HidDev, std::uint32_t Error) { HidCtlDeviceDataError(HidDev, Error); });
    m_HidCtl.SetOnRemoval([this](THidDevice *HidDev) { HidCtlRemoval(HidDev); });
}

// Event handlers are cleared before devices are released, so no callback reaches a link being
// destroyed. The device-change handler is the last to be cleared.
UsbAdapterLink::~UsbAdapterLink()
{
    m_HidCtl.SetOnArrival({});
    m_HidCtl.SetOnEnumerate({});
    m_HidCtl.SetOnRemoval({});
    m_HidCtl.SetOnDeviceDataError({});
    Disconnect();
    ReleaseDevices();
    m_HidCtl.SetOnDeviceChange({});
}

void UsbAdapterLink::bindWidgets()
{
    // The caption is set first so that the accessible name copies it.
    const auto button = [this](QPushButton *b, const char *objectName, const char *caption, void (UsbAdapterLink::*action)()) {
        b->setText(QString::fromLatin1(caption));
        name(b, objectName, b->text());
        connect(b, &QPushButton::clicked, this, action);
    };
    button(m_widgets.USBCon, "USBCon", "USB Connect", &UsbAdapterLink::USBConClick);
    button(m_widgets.ReadBtn, "ReadBtn", "Read", &UsbAdapterLink::ReadBtnClick);
    button(m_widgets.SetFeature, "SetFeature", "SetFeature", &UsbAdapterLink::SetFeatureClick);
    button(m_widgets.ClearBtn, "ClearBtn", "Clear", &UsbAdapterLink::ClearBtnClick);
    button(m_widgets.InfoBtn, "InfoBtn", "Info", &UsbAdapterLink::InfoBtnClick);
    // Only these two are toggles; their checked state is what the click handlers read to choose
    // between starting and stopping.
    m_widgets.USBCon->setCheckable(true);
    m_widgets.ReadBtn->setCheckable(true);
    name(m_widgets.DevListBox, "DevListBox", QStringLiteral("USB devices"));
    name(m_widgets.HistoryListBox, "HistoryListBox", QStringLiteral("USB history"));
    // Every report with meter data adds a line; lines of one height spare the list laying out all
    // its thousand lines again for each one (milliseconds a line once the list is full).
    m_widgets.HistoryListBox->setUniformItemSizes(true);
    m_widgets.USBtxt->setObjectName(QStringLiteral("USBtxt"));
    ShowUsbFrame(QStringLiteral("6001"));
    connect(m_widgets.DevListBox, &QListWidget::itemSelectionChanged, this, &UsbAdapterLink::UpdateConnectTooltip);
}

// Current row and selection are separate in QListWidget: a row can be current without being
// selected, and only both together count. The row indexes m_listDevices, which HidCtlEnumerate
// fills one entry per list row, so the result is null where that row's claim failed.
THidDevice *UsbAdapterLink::SelectedDevice() const
{
    const int row = m_widgets.DevListBox->currentRow();
    if (row < 0 || !m_widgets.DevListBox->item(row)->isSelected())
        return nullptr;
    return m_listDevices[static_cast<std::size_t>(row)];
}

// isVisibleTo the parent is false only when the label itself was hidden, whether or not the window
// is shown.
void UsbAdapterLink::ShowUsbFrame(const QString &frame)
{
    // A window that hides the caption for good (the five-digit one) is spared a new text a frame.
    if (!m_widgets.USBtxt->isVisibleTo(m_widgets.USBtxt->parentWidget()))
        return;
    m_widgets.USBtxt->setText(frame);
    display::setReadoutName(*m_widgets.USBtxt, QStringLiteral("Last USB frame"), frame);
}

void UsbAdapterLink::AddHistory(const std::string &line)
{
    QListWidget *history = m_widgets.HistoryListBox;
    history->addItem(qs(line));
    // History is capped at kHistoryLines: the 1001st line removes item 0. takeItem hands the item
    // over, so it is deleted here.
    if (history->count() > kHistoryLines)
        delete history->takeItem(0);
    // The newest line is made current so that it is selected and scrolled to.
    history->setCurrentRow(history->count() - 1);
}

void UsbAdapterLink::Report(const UsbReportHandler &handler, std::uint8_t ReportID, const std::uint8_t *Data,
                            std::uint16_t Size)
{
    // The handler advances m_gathering. A history line and a failure text may each come back
    // independently.
    const meter::UsbReportOutcome outcome = handler(m_gathering, ReportID, Data, Size);
    if (outcome.historyLine)
        AddHistory(*outcome.historyLine);
    if (outcome.failure && m_hooks.frameFailure)
        m_hooks.frameFailure(*outcome.failure);
}

void UsbAdapterLink::UpdateConnectTooltip()
{
    const THidDevice *device = SelectedDevice();
    // When the selected row's claim failed, the tooltip falls back to the no-adapter text even
    // though the row is shown.
    m_widgets.USBCon->setToolTip(device ? QStringLiteral("Reads %1").arg(m_widgets.DevListBox->currentItem()->text())
                                      : QStringLiteral("No \"USB to Serial\" adapter is present"));
}

// Arrival and removal are only logged; the device list is rebuilt in HidCtlDeviceChange.
void UsbAdapterLink::HidCtlArrival(THidDevice *HidDev) { AddHistory("Arrival of " + DeviceDisplayName(*HidDev)); }

void UsbAdapterLink::HidCtlRemoval(THidDevice *HidDev) { AddHistory("Removal of " + DeviceDisplayName(*HidDev)); }

// Every read error is logged, but only a vanished node ends the reader. If it was the connected
// adapter, the whole connection is lost; otherwise only that device's handler is dropped and Read
// rises.
void UsbAdapterLink::HidCtlDeviceDataError(THidDevice *HidDev, std::uint32_t Error)
{
    AddHistory(ReadErrorLine(Error));
    if (!THidDeviceReadThread::NodeGone(Error))
        return;
    // The reader has ended: without udev events nothing else would tell.
    if (HidDev == m_connected) {
        AdapterGone();
        return;
    }
    HidDev->SetDataHandler({});
    m_widgets.ReadBtn->setChecked(false);
}

// The loss goes both to the history and to the frame-failure hook, as a failed frame would.
void UsbAdapterLink::HidDataLost(THidDevice *, std::uint32_t Lost)
{
    // The frame the loss cut is dropped, not joined to what follows.
    meter::dropUsbFrame(m_gathering);
    const std::string line = std::to_string(Lost) + " USB reports lost while the window was busy";
    AddHistory(line);
    if (m_hooks.frameFailure)
        m_hooks.frameFailure(line);
}

// With "USB Connect" up, any leftover connection is dropped. With it down, only an absent adapter
// ends reading, through AdapterGone, which also nulls m_connected. KEPT is therefore non-null only
// for an adapter still being read.
void UsbAdapterLink::HidCtlDeviceChange()
{
    // "USB Connect" reads on through a change of other devices; only its adapter's going ends it.
    if (!m_widgets.USBCon->isChecked())
        Disconnect();
    else if (m_connected && !m_connected->Present())
        AdapterGone();
    THidDevice *const kept = m_connected;
    // Read rises because every released device loses its handler.
    m_widgets.ReadBtn->setChecked(false);
    // KEPT stays claimed and keeps its handler. HidCtlEnumerate puts it back in the rebuilt list
    // without claiming it again.
    ReleaseDevices(kept);
    m_widgets.DevListBox->clear();
    m_HidCtl.Enumerate();
    // The search runs from the last row up, so the highest matching row wins. For example, the
    // entries A, "USB to Serial", "USB to Serial" select row 2.
    for (int row = m_widgets.DevListBox->count(); row-- > 0;) {
        // The index is in range because HidCtlEnumerate pushes one entry for each row it adds.
        const bool chosen = kept ? m_listDevices[static_cast<std::size_t>(row)] == kept
                                 : m_widgets.DevListBox->item(row)->text() == QLatin1String(kAdapterProduct);
        if (chosen) {
            m_widgets.DevListBox->setCurrentRow(row);
            break;
        }
    }
    if (kept)
        AddHistory("Devices changed; still reading " + DeviceDisplayName(*kept));
    UpdateConnectTooltip();
}

// Null entries, from failed claims, are skipped. m_current is reset because it may point at a
// device just released.
void UsbAdapterLink::ReleaseDevices(THidDevice *kept)
{
    for (THidDevice *device : m_listDevices) {
        if (device && device != kept) {
            device->SetDataHandler({});
            m_HidCtl.Release(device);
        }
    }
    m_listDevices.clear();
    m_current = nullptr;
}

bool UsbAdapterLink::HidCtlEnumerate(THidDevice *HidDev, std::int32_t Idx)
{
    m_widgets.DevListBox->addItem(qs(DeviceDisplayName(*HidDev)));
    // The adapter read on is still claimed from the last listing.
    THidDevice *const device = HidDev == m_connected ? HidDev : m_HidCtl.ClaimByIndex(Idx);
    // The data-lost handler is set anew on every listed device, the kept adapter included.
    if (device)
        device->SetDataLostHandler([this](THidDevice *d, std::uint32_t Lost) { HidDataLost(d, Lost); });
    // A failed claim is pushed as null so that vector indices keep matching list rows.
    m_listDevices.push_back(device);
    return true;
}

void UsbAdapterLink::Disconnect()
{
    // m_connected is null on return whether or not a device was connected.
    if (THidDevice *device = std::exchange(m_connected, nullptr))
        device->SetDataHandler({});
}

// An empty LINE adds no history line; the settings failure path passes one because it has already
// logged its own.
void UsbAdapterLink::ConnectionLost(const std::string &line, const QString &message)
{
    // The button is lifted before disconnecting, so any later check sees "USB Connect" up.
    m_widgets.USBCon->setChecked(false);
    Disconnect();
    if (!line.empty())
        AddHistory(line);
    // Told after the event that ended it: a box's own event loop would run the next device change
    // or report inside this one.
    QTimer::singleShot(0, this, [this, message] { m_hooks.messages(message); });
}

// Requires m_connected to be non-null. The history line is built from it before ConnectionLost
// clears it.
void UsbAdapterLink::AdapterGone()
{
    ConnectionLost("Reading stopped: " + DeviceDisplayName(*m_connected) + " was removed",
                   QString::fromLatin1(kGoneMessage));
}

void UsbAdapterLink::SendAdapterSettings(THidDevice &device)
{
    // The report bytes are logged in hex before sending, so the history shows what the adapter was
    // given.
    AddHistory(meter::hexBytes(kAdapterFeatureReport.data(), kAdapterFeatureReport.size()));
    // The callback keeps the instance ID, not the pointer, because the device may have been
    // released or reconnected by the time it runs. Only a failure on the adapter still being read
    // ends the connection. Error 0 is success; any other value is shown with strerror.
    device.SendFeatureReport(std::vector<std::uint8_t>(kAdapterFeatureReport.begin(), kAdapterFeatureReport.end()),
                             m_featureSender, [this, id = device.PnPInfo().InstanceID](int Error) {
                                 if (Error == 0)
                                     return;
                                 AddHistory(FeatureErrorLine(Error));
                                 if (m_connected && m_connected->PnPInfo().InstanceID == id)
                                     ConnectionLost({}, QString::fromLatin1(kSettingsMessage)
                                                            .arg(QString::fromLocal8Bit(std::strerror(Error))));
                             });
}

// Read installs the segment handler on the selected device while the button is down and removes it
// when it is up. Without read-write access the button rises and nothing is read. With no selection
// the button is left as it is.
void UsbAdapterLink::ReadBtnClick()
{
    m_current = SelectedDevice();
    if (!m_current)
        return;
    if (!m_current->ReadWriteAccess())
        m_widgets.ReadBtn->setChecked(false);
    else
        m_current->SetDataHandler(m_widgets.ReadBtn->isChecked() ? m_HidSegmentData : THidDataEvent{});
}

// With no selection the user is told, and "USB Connect" rises, which makes USBConClick stop
// further down.
void UsbAdapterLink::SetFeatureClick()
{
    m_current = SelectedDevice();
    if (!m_current) {
        m_hooks.messages(QStringLiteral("USB interface cable is not securely connected, please check and re-try."));
        m_widgets.USBCon->setChecked(false);
        return;
    }
    SendAdapterSettings(*m_current);
}

void UsbAdapterLink::USBConClick()
{
    // Captured first: SetFeatureClick below can lift the button, but an access message should
    // still follow a press.
    const bool pressed = m_widgets.USBCon->isChecked();
    // Without device events the list may be stale: a cable plugged in since is not in it yet.
    if (pressed && !m_HidCtl.AnnouncesChanges())
        m_HidCtl.DeviceChange();
    // The sequence clears any connection, lets ReadBtnClick set or clear the segment handler by
    // Read's state, and sends the adapter settings. Only then is the connect handler installed.
    Disconnect();
    ReadBtnClick();
    SetFeatureClick();
    // Bytes an interrupted reader left half gathered (the cable pulled mid-frame) belong to a
    // reading long gone: joined to the next frame they would be shown and logged in its place.
    m_gathering = meter::UsbReports{};
    m_current = SelectedDevice();
    if (!m_current)
        return;
    // Without access the button rises. The message is shown only when the click was a press, not a
    // release.
    if (!m_current->ReadWriteAccess()) {
        m_widgets.USBCon->setChecked(false);
        if (pressed)
            m_hooks.messages(qs(NoAccessMessage(*m_current)));
        return;
    }
    // The button is up here when the user released it or SetFeatureClick lifted it; either way the
    // device stops being read.
    if (!m_widgets.USBCon->isChecked()) {
        m_current->SetDataHandler({});
        return;
    }
    // Only this path sets m_connected, which HidCtlDeviceChange and the data-error and
    // feature-report paths test.
    m_current->SetDataHandler(m_HidConnectData);
    m_connected = m_current;
}

void UsbAdapterLink::ClearBtnClick() { m_widgets.HistoryListBox->clear(); }

void UsbAdapterLink::InfoBtnClick()
{
    if (THidDevice *device = SelectedDevice())
        m_hooks.messages(qs(DeviceInfoText(*device)));
}

void UsbAdapterLink::UsbIdleCheck()
{
    // usbIdleAlarm judges m_gathering against the configured count of idle reports; until it fires
    // nothing happens.
    if (!meter::usbIdleAlarm(m_gathering, m_hooks.idleThreshold))
        return;
    // The current device's handler is cleared as well as the connected one's, which stops a
    // Read-started reading too.
    if (m_current)
        m_current->SetDataHandler({});
    ConnectionLost({}, QStringLiteral("USB interface cable is securely connected, please check if the meter is ready."));
}

} // namespace kx::link
