// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/decode/input.h"
#include "tools/decode/usb_capture_replay.h"

#include <optional>
#include <string>
#include <string_view>

namespace kx::tools {

// HEAD, the first bytes of an input, begin a pcap or pcapng file.
bool isPacketCapture(std::string_view head);

// One pass over a pcap or pcapng capture with libpcap: reads INPUT, HEAD (its bytes already read)
// first, and hands each packet to PACKET. A capture whose link type is not usbmon's is refused;
// the message says why reading stopped.
std::optional<std::string> readCapturePackets(InputFile &input, std::string_view head, const CapturePacket &packet);

} // namespace kx::tools
