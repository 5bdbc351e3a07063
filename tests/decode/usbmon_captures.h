// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/decode/usbmon_packet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kx::tools::test {

using Bytes = std::vector<std::uint8_t>;

// One USB event as usbmon records it; the defaults make a completed interrupt-IN transfer of
// device 1.5 at endpoint 0x81.
struct UsbmonEvent {
    UsbDeviceAddress device{1, 5};
    char event = 'C';
    std::uint8_t transferType = 1;
    std::uint8_t endpoint = 0x81;
    std::int32_t status = 0;
    Bytes data;
    // The transfer's length when it is not the data's (the capture kept fewer bytes).
    std::optional<std::uint32_t> length;
};

// The packet (usbmon header and data) of EVENT for a capture of link type 189 or 220.
Bytes usbmonPacket(int linkType, const UsbmonEvent &event);

// The adapter at DEVICE relaying REPORTS as the kernel sees it: the feature report sent over the
// control endpoint, then for each report its submission and its completion with the data.
std::vector<UsbmonEvent> adapterTraffic(UsbDeviceAddress device, const std::vector<Bytes> &reports);

// A captured packet: the bytes kept, and the length it had before a snapshot length cut it.
struct CapturedPacket {
    Bytes bytes;
    std::uint32_t originalLength = 0;
};
std::vector<CapturedPacket> capturedPackets(int linkType, const std::vector<UsbmonEvent> &events);

// Captures as tcpdump writes them (pcap, through libpcap) and as Wireshark does (pcapng, one
// interface). Each returns an empty string or the reason it failed.
std::string writePcap(const std::string &path, int linkType, const std::vector<CapturedPacket> &packets);
std::string writePcapng(const std::string &path, int linkType, const std::vector<CapturedPacket> &packets);

} // namespace kx::tools::test
