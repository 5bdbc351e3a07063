// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/hid_device_controller.h"

#include <QSocketNotifier>

#include <algorithm>

namespace kx::link {

namespace {
// Controllers alive in the program; only the user-interface thread creates them.
int ControllerCount = 0;
}

THidDeviceController::THidDeviceController(std::shared_ptr<HidPlatform> platform, QObject *owner)
    : QObject(owner), m_platform(std::move(platform))
{
    // The count is raised before the check and taken back on refusal, so a refused second
    // controller leaves it at 1 and the first controller's destructor still brings it back to 0.
    if (++ControllerCount > 1) {
        --ControllerCount;
        throw EControllerError("Only one THidDeviceController allowed per program");
    }
    // The first list runs no arrival events, and its devices copy the controller's handlers while
    // all are still unset; unset handlers compare equal, so a later SetOnDeviceData or PassOn
    // still reaches these devices.
    m_DeviceList = EnumeratePresent();
    // Without a notification descriptor (-1) no notifier is made and AnnouncesChanges is false;
    // the list then changes only when DeviceChange is called directly.
    if (const int fd = m_platform->notificationFd(); fd >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
            // takeNotifications reads the waiting notices, so the notifier is not woken again by
            // the same ones; DeviceChange runs only when a HID device came or went.
            if (m_platform->takeNotifications())
                DeviceChange();
        });
    }
}

THidDeviceController::~THidDeviceController()
{
    // The notifier goes first, so no device-change notice is handled while the list is torn down.
    m_notifier.reset();
    // Only claimed devices are unplugged, so only their unplug handlers run; unclaimed devices are
    // freed without events.
    for (const std::unique_ptr<THidDevice> &device : m_DeviceList) {
        if (device->Claimed())
            device->Unplug();
    }
    m_DeviceList.clear();
    --ControllerCount;
}

std::unique_ptr<THidDevice> THidDeviceController::NewDevice(THidPnPInfo info)
{
    std::unique_ptr<THidDevice> device;
    try {
        // The exception becomes nullptr, so a listing simply skips a device that cannot be opened
        // or identified.
        device = std::make_unique<THidDevice>(m_platform, std::move(info));
    } catch (const EControllerError &) {
        return nullptr;
    }
    // Copies of a handler compare equal to the controller's, which is how PassOn later finds and
    // replaces them; the data-lost handler is not copied, and the sleep time stays at the device's
    // default of 100.
    device->m_onData = m_data;
    device->m_onDataError = m_dataError;
    device->m_onUnplug = m_unplug;
    return device;
}

std::vector<std::unique_ptr<THidDevice>> THidDeviceController::EnumeratePresent()
{
    std::vector<std::unique_ptr<THidDevice>> devices;
    for (THidPnPInfo &info : m_platform->presentInterfaces()) {
        if (std::unique_ptr<THidDevice> device = NewDevice(std::move(info)))
            devices.push_back(std::move(device));
    }
    return devices;
}

std::int32_t THidDeviceController::Enumerate()
{
    std::int32_t offered = 0;
    for (std::size_t i = 0; i < m_DeviceList.size(); ++i) {
        THidDevice *device = m_DeviceList[i].get();
        if (!device->Present())
            continue;
        // Makes an unclaimed present device Accessible, so the handler can read its strings and
        // descriptor.
        device->m_enumerating = true;
        // Without a handler, more is false and only one device is offered: with the list [gone,
        // present, present], Enumerate offers index 1 and returns 1.
        const bool more = m_enumerateHandler && m_enumerateHandler(device, static_cast<std::int32_t>(i));
        device->m_enumerating = false;
        // A device not claimed during its offer loses the channel opened for identifying it.
        if (!device->Claimed())
            device->CloseChannels();
        ++offered;
        if (!more)
            break;
    }
    return offered;
}

THidDevice *THidDeviceController::ClaimByIndex(std::int32_t Index)
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    THidDevice *device = m_DeviceList[static_cast<std::size_t>(Index)].get();
    if (device->Claimed())
        return nullptr;
    // Set before StartReader, which starts a reader only for a claimed device that is present,
    // writable and has a data handler.
    device->m_claimed = true;
    device->StartReader();
    return device;
}

void THidDeviceController::Release(THidDevice *HidDev)
{
    const THidDataEvent data = HidDev->m_onData;
    const THidPlugEvent unplug = HidDev->m_onUnplug;
    // Through SetDataHandler, so the reader stops; a plain assignment would leave it running.
    HidDev->SetDataHandler({});
    HidDev->m_onUnplug = {};
    HidDev->CloseChannels();

    // A pointer not in the list only has its handlers cleared and channels closed; nothing is
    // freed.
    const std::int32_t index = IndexOf(HidDev);
    if (index < 0)
        return;
    const auto at = m_DeviceList.begin() + index;
    // The twin must exist before the device it replaces is freed; both hold the same record.
    std::unique_ptr<THidDevice> twin = HidDev->Present() ? NewDevice(HidDev->PnPInfo()) : nullptr;
    if (!twin) {
        // Gone, or no longer openable: the entry leaves the list.
        m_DeviceList.erase(at);
        return;
    }
    // The twin is unclaimed, so assigning the handlers directly starts no reader; its data-error
    // handler comes from the controller via NewDevice, not from HidDev.
    twin->m_onData = data;
    twin->m_onUnplug = unplug;
    twin->SetSleepTime(HidDev->SleepTime());
    *at = std::move(twin);
}

void THidDeviceController::DeviceChange()
{
    // A new object is opened for every present interface; those matching a known InstanceID are
    // dropped below, so a present device keeps its object and its claim.
    std::vector<std::unique_ptr<THidDevice>> fresh = EnumeratePresent();
    const auto presentIn = [](const std::vector<std::unique_ptr<THidDevice>> &list, const THidDevice &device) {
        return std::any_of(list.begin(), list.end(), [&](const std::unique_ptr<THidDevice> &other) {
            // Only present devices match, so a gone device waiting for its release never hides a
            // new one.
            return other->Present() && other->PnPInfo().InstanceID == device.PnPInfo().InstanceID;
        });
    };

    bool changed = false;
    // A device already known to be gone (claimed, waiting for its release) was reported before.
    for (std::size_t i = m_DeviceList.size(); i-- > 0;) {
        THidDevice *device = m_DeviceList[i].get();
        if (!device->Present() || presentIn(fresh, *device))
            continue;
        // The device's own unplug handler runs before the controller's removal event; a claimed
        // device stays in the list, not present, until Release removes it.
        device->Unplug();
        RunPlugEvent(m_removal, device);
        changed = true;
        if (!device->Claimed())
            m_DeviceList.erase(m_DeviceList.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Objects for interfaces already listed are freed here.
    std::erase_if(fresh, [&](const std::unique_ptr<THidDevice> &device) { return presentIn(m_DeviceList, *device); });
    for (std::unique_ptr<THidDevice> &device : fresh) {
        THidDevice *arrived = device.get();
        // Added before its arrival event, so the handler can find it through Count and Devices and
        // claim it.
        m_DeviceList.push_back(std::move(device));
        changed = true;
        RunPlugEvent(m_arrival, arrived);
    }
    // The change handler runs on any change, and also on the first call after it is set, the one
    // SetOnDeviceChange makes before setting m_deviceChangeReported.
    if ((changed || !m_deviceChangeReported) && m_change)
        m_change();
}

void THidDeviceController::RunPlugEvent(const THidPlugEvent &handler, THidDevice *HidDev)
{
    if (!handler)
        return;
    HidDev->m_enumerating = true;
    handler(HidDev);
    HidDev->m_enumerating = false;
}

std::int32_t THidDeviceController::IndexOf(const THidDevice *HidDev) const
{
    const auto found = std::find_if(m_DeviceList.begin(), m_DeviceList.end(),
                                    [&](const std::unique_ptr<THidDevice> &device) { return device.get() == HidDev; });
    return found == m_DeviceList.end() ? -1 : static_cast<std::int32_t>(found - m_DeviceList.begin());
}

void THidDeviceController::SetDevThreadSleepTime(std::int32_t Value)
{
    // Equal values leave devices untouched.
    if (Value == m_threadSleepTime)
        return;
    for (const std::unique_ptr<THidDevice> &device : m_DeviceList) {
        // Only devices still on the old value follow: old 100, new 50 moves a device at 100 to 50
        // but leaves one at 200; a device that ignores an out-of-range value keeps the old one and
        // stops following.
        if (device->SleepTime() == m_threadSleepTime)
            device->SetSleepTime(Value);
    }
    m_threadSleepTime = Value;
}

void THidDeviceController::SetOnDeviceChange(THidNotifyEvent Value)
{
    // Equality is by identity, so assigning a copy of the current handler runs no DeviceChange.
    if (Value == m_change)
        return;
    m_change = std::move(Value);
    DeviceChange();
    m_deviceChangeReported = true;
}

void THidDeviceController::SetOnDeviceData(THidDataEvent Value)
{
    if (Value == m_data)
        return;
    for (const std::unique_ptr<THidDevice> &device : m_DeviceList) {
        // SetDataHandler starts or stops each device's reader along with the handler; devices
        // given their own handler are skipped.
        if (device->m_onData == m_data)
            device->SetDataHandler(Value);
    }
    m_data = std::move(Value);
}

void THidDeviceController::SetOnDeviceDataError(THidDataErrorEvent Value) { PassOn(m_dataError, std::move(Value), &THidDevice::m_onDataError); }

void THidDeviceController::SetOnDeviceUnplug(THidPlugEvent Value) { PassOn(m_unplug, std::move(Value), &THidDevice::m_onUnplug); }

template <typename Event>
void THidDeviceController::PassOn(Event &Current, Event Value, Event THidDevice::*Handler)
{
    if (Value == Current)
        return;
    for (const std::unique_ptr<THidDevice> &device : m_DeviceList) {
        // The pointer to member lets one loop serve each handler field; these are assigned
        // directly, with no reader effect.
        if ((*device).*Handler == Current)
            (*device).*Handler = Value;
    }
    Current = std::move(Value);
}

} // namespace kx::link
