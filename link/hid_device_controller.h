// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/hid_device.h"
#include "link/hid_events.h"
#include "link/hid_platform.h"
#include "link/hid_udev_platform.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class QSocketNotifier;

namespace kx::link {

// Finds the HID devices present, keeps the list up to date as devices come and go (on device-change
// notices from the platform, watched on the thread that creates it), and lets the program claim
// devices and read them. One per program. Lives on the user-interface thread; every event runs there.
class THidDeviceController : public QObject {
public:
    // Lists the devices present now, without events, and subscribes to device changes. Throws
    // EControllerError "Only one THidDeviceController allowed per program" for a second one.
    explicit THidDeviceController(std::shared_ptr<HidPlatform> platform = makeUdevHidPlatform(),
                                  QObject *owner = nullptr);
    // Claimed devices are unplugged (their unplug handlers run) and every device is freed: release
    // the devices you claimed, and drop your pointers to them, before the controller goes.
    ~THidDeviceController() override;

    // Offers each present device, in list order, to OnEnumerate until it returns false (without a
    // handler: after the first). Returns how many were offered.
    std::int32_t Enumerate();
    // Claims the device at list position Index; none when out of range or already claimed.
    THidDevice *ClaimByIndex(std::int32_t Index);
    // Hands a claimed device back: its reader stops and an unclaimed device for the same interface
    // takes its place in the list, or, when it has gone, it leaves the list. HidDev is freed.
    void Release(THidDevice *HidDev);
    // Brings the list in line with the devices present now; runs on every device-change notice.
    void DeviceChange();
    // Whether device-change notices come (not without the udev daemon); when not, run DeviceChange
    // before relying on the list.
    bool AnnouncesChanges() const { return m_notifier && m_platform->announcesChanges(); }

    // The device list: present devices, and claimed ones that have gone until they are released.
    std::int32_t Count() const { return static_cast<std::int32_t>(m_DeviceList.size()); }
    THidDevice *Devices(std::int32_t Index) const { return m_DeviceList.at(static_cast<std::size_t>(Index)).get(); }

    std::string_view Version() const { return "1.0.22"; }
    std::int32_t DevThreadSleepTime() const { return m_threadSleepTime; }
    // Devices still on the old wait slice take the new one.
    void SetDevThreadSleepTime(std::int32_t Value);

    const THidPlugEvent &OnArrival() const { return m_arrival; }
    void SetOnArrival(THidPlugEvent Value) { m_arrival = std::move(Value); }
    const THidPlugEvent &OnRemoval() const { return m_removal; }
    void SetOnRemoval(THidPlugEvent Value) { m_removal = std::move(Value); }
    const THidEnumerateEvent &OnEnumerate() const { return m_enumerateHandler; }
    void SetOnEnumerate(THidEnumerateEvent Value) { m_enumerateHandler = std::move(Value); }
    // Assigning a new handler runs DeviceChange at once, and the handler at its end.
    const THidNotifyEvent &OnDeviceChange() const { return m_change; }
    void SetOnDeviceChange(THidNotifyEvent Value);
    // Handlers given to new devices; devices still holding the old one take the new one.
    const THidDataEvent &OnDeviceData() const { return m_data; }
    void SetOnDeviceData(THidDataEvent Value);
    const THidDataErrorEvent &OnDeviceDataError() const { return m_dataError; }
    void SetOnDeviceDataError(THidDataErrorEvent Value);
    const THidPlugEvent &OnDeviceUnplug() const { return m_unplug; }
    void SetOnDeviceUnplug(THidPlugEvent Value);

private:
    // The present devices as new objects; those that cannot be opened or identified are left out.
    std::vector<std::unique_ptr<THidDevice>> EnumeratePresent();
    // A device object for INFO with the controller's handlers; none if it cannot be opened.
    std::unique_ptr<THidDevice> NewDevice(THidPnPInfo info);
    // Runs HANDLER for HIDDEV with its Enumerating flag set.
    void RunPlugEvent(const THidPlugEvent &handler, THidDevice *HidDev);
    std::int32_t IndexOf(const THidDevice *HidDev) const;
    // Stores VALUE as the controller's handler in CURRENT; devices still on the old one take it.
    template <typename Event>
    void PassOn(Event &Current, Event Value, Event THidDevice::*Handler);

    std::shared_ptr<HidPlatform> m_platform;
    std::vector<std::unique_ptr<THidDevice>> m_DeviceList;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_deviceChangeReported = false;
    std::int32_t m_threadSleepTime = 100;
    THidPlugEvent m_arrival;
    THidPlugEvent m_removal;
    THidEnumerateEvent m_enumerateHandler;
    THidNotifyEvent m_change;
    THidDataEvent m_data;
    THidDataErrorEvent m_dataError;
    THidPlugEvent m_unplug;
};

} // namespace kx::link
