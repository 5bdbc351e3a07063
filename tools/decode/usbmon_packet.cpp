// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/usbmon_packet.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace kx::tools {

namespace {

// The usbmon header, as far as the replay reads it.
constexpr std::size_t kEventAt = 0x08;        // 'S' submitted, 'C' completed, 'E' error
constexpr std::size_t kTransferTypeAt = 0x09; // 0 isochronous, 1 interrupt, 2 control, 3 bulk
constexpr std::size_t kEndpointAt = 0x0A;     // bit 7: direction IN
constexpr std::size_t kDeviceAt = 0x0B;
constexpr std::size_t kBusAt = 0x0C;          // 16 bits
constexpr std::size_t kDataFlagAt = 0x0F;     // 0 (or '=' as in the text interface): data follows
constexpr std::size_t kStatusAt = 0x1C;       // 32 bits, 0 for success
constexpr std::size_t kLengthAt = 0x20;       // 32 bits, the bytes transferred
constexpr std::size_t kCapturedAt = 0x24;     // 32 bits, the bytes of them kept after the header
constexpr std::uint8_t kCompleted = 'C';
constexpr std::uint8_t kInterrupt = 1;
constexpr std::uint8_t kDirectionIn = 0x80;

// memcpy reads a possibly unaligned field in host byte order. The caller must make sure AT plus
// the field's size is within PACKET; the largest offset read, 0x24 plus 4 bytes, fits in either
// header.
template <typename T> T field(std::span<const std::uint8_t> packet, std::size_t at)
{
    T value;
    std::memcpy(&value, packet.data() + at, sizeof value);
    return value;
}

// Header size per usbmon link type; any other link type has none, and its packets are refused.
std::optional<std::size_t> headerBytes(int linkType)
{
    if (linkType == kLinkTypeUsbLinux)
        return 48;
    if (linkType == kLinkTypeUsbLinuxMmapped)
        return 64;
    return std::nullopt;
}

} // namespace

// For example, {1, 5} gives "1.5"; the device byte is converted as a number, not as a character.
std::string usbDeviceText(UsbDeviceAddress address)
{
    return std::to_string(address.bus) + '.' + std::to_string(address.device);
}

// Splits at the first dot; both sides must be decimal digits only, the bus at most 65535 and the
// device at most 255. "1.5" gives {1, 5}. "1.2.3" fails because "2.3" has text left after its
// digits, and "1." fails because its device part is empty.
std::optional<UsbDeviceAddress> parseUsbDeviceAddress(std::string_view text)
{
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const auto number = [](std::string_view digits, unsigned maximum) -> std::optional<unsigned> {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value > maximum)
            return std::nullopt;
        return value;
    };
    const std::optional<unsigned> bus = number(text.substr(0, dot), 0xFFFF);
    const std::optional<unsigned> device = number(text.substr(dot + 1), 0xFF);
    if (!bus || !device)
        return std::nullopt;
    return UsbDeviceAddress{static_cast<std::uint16_t>(*bus), static_cast<std::uint8_t>(*device)};
}

std::variant<UsbmonPacket, std::string> readUsbmonPacket(int linkType, std::span<const std::uint8_t> packet)
{
    const std::optional<std::size_t> header = headerBytes(linkType);
    if (!header)
        return "link type " + std::to_string(linkType) + " is not Linux usbmon's";
    if (packet.size() < *header)
        return std::to_string(packet.size()) + " bytes, shorter than the " + std::to_string(*header) +
               "-byte usbmon header";
    UsbmonPacket read;
    // The bus is 16 bits in host order; the device is a single byte.
    read.device = {field<std::uint16_t>(packet, kBusAt), packet[kDeviceAt]};
    read.length = field<std::uint32_t>(packet, kLengthAt);
    const std::uint8_t dataFlag = packet[kDataFlagAt];
    // All of these must hold for the packet to count as an input report; any other event, type,
    // direction, error status or data flag, or a transfer of 0 bytes, leaves the flag false.
    read.interruptIn = packet[kEventAt] == kCompleted && packet[kTransferTypeAt] == kInterrupt &&
                       (packet[kEndpointAt] & kDirectionIn) && field<std::int32_t>(packet, kStatusAt) == 0 &&
                       (dataFlag == 0 || dataFlag == '=') && read.length > 0;
    // Never more than the transfer carried, whatever a damaged header says was kept.
    const std::size_t kept = std::min<std::size_t>(
        {field<std::uint32_t>(packet, kCapturedAt), read.length, packet.size() - *header});
    // A view into PACKET's bytes, not a copy, so it is only valid while the caller's buffer is.
    read.data = packet.subspan(*header, kept);
    return read;
}

} // namespace kx::tools
