// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace kx::tools {

// Packets of Linux's usbmon as Wireshark and tcpdump save them: a header per USB event (URB
// submitted, completed, failed), then the data the kernel kept. Two link types carry it:
inline constexpr int kLinkTypeUsbLinux = 189;        // the 48-byte header of the binary interface
inline constexpr int kLinkTypeUsbLinuxMmapped = 220; // the 64-byte header of its memory-mapped form

// A device on a capture's buses, written "BUS.DEV" as lsusb and Wireshark number them.
struct UsbDeviceAddress {
    std::uint16_t bus = 0;
    std::uint8_t device = 0;
    auto operator<=>(const UsbDeviceAddress &) const = default;
};

std::string usbDeviceText(UsbDeviceAddress address);
// "BUS.DEV" with decimal numbers, or nothing.
std::optional<UsbDeviceAddress> parseUsbDeviceAddress(std::string_view text);

// What the replay takes from one packet.
struct UsbmonPacket {
    UsbDeviceAddress device;
    // A completed interrupt transfer from the device to the host (endpoint direction IN), without
    // error, that carried data: one input report of a HID device.
    bool interruptIn = false;
    // Bytes the transfer carried, and the ones the capture kept (fewer when it was cut short).
    std::uint32_t length = 0;
    std::span<const std::uint8_t> data;
};

// The packet's header read in this machine's byte order (libpcap turns a capture's headers from a
// machine of the other order). The message says why it cannot be read: the header is cut short.
std::variant<UsbmonPacket, std::string> readUsbmonPacket(int linkType, std::span<const std::uint8_t> packet);

} // namespace kx::tools
