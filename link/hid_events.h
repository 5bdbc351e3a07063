// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace kx::link {

class THidDevice;

// A handler that may be unset and that compares by identity: copies of one assigned handler are
// equal, two separately assigned handlers are not. The controller hands its handlers on to the
// devices still holding its previous one, so it must tell them apart.
template <typename Signature>
class HidEvent {
public:
    HidEvent() = default;
    template <typename F>
        requires(!std::same_as<std::remove_cvref_t<F>, HidEvent> && std::constructible_from<std::function<Signature>, F>)
    HidEvent(F &&handler) : m_handler(std::make_shared<const std::function<Signature>>(std::forward<F>(handler)))
    {
    }

    explicit operator bool() const { return m_handler != nullptr; }
    template <typename... Args>
    auto operator()(Args &&...args) const
    {
        return (*m_handler)(std::forward<Args>(args)...);
    }
    friend bool operator==(const HidEvent &, const HidEvent &) = default;

private:
    std::shared_ptr<const std::function<Signature>> m_handler;
};

// A device appeared or disappeared.
using THidPlugEvent = HidEvent<void(THidDevice *HidDev)>;
// One present device offered by Enumerate at list position Idx; false stops the enumeration.
using THidEnumerateEvent = HidEvent<bool(THidDevice *HidDev, std::int32_t Idx)>;
// The device list changed.
using THidNotifyEvent = HidEvent<void()>;
// One input report: its first byte as ReportID (0 for a device without numbered reports), the
// bytes after it in Data. Data belongs to the reader and is valid only during the call.
using THidDataEvent = HidEvent<void(THidDevice *HidDev, std::uint8_t ReportID, const std::uint8_t *Data, std::uint16_t Size)>;
// A read could not be started; Error is the system's error code (errno).
using THidDataErrorEvent = HidEvent<void(THidDevice *HidDev, std::uint32_t Error)>;
// Lost input reports were read but found the reader's queue full (the user-interface thread held
// up for over a minute); said before the first report after them.
using THidDataLostEvent = HidEvent<void(THidDevice *HidDev, std::uint32_t Lost)>;

} // namespace kx::link
