// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/decode/usb_capture_replay.h"
#include "tools/decode/usbmon_packet.h"

#include <optional>
#include <string>

namespace kx::tools {

// --usb FILE ("-" for standard input): the adapter's input reports, each handed to REPORT in order,
// from text of one report a line in hex, or from a usbmon capture (pcap or pcapng) of DEVICE, or of
// the only device in it that sent input reports. A capture on standard input is read once, so it
// needs DEVICE. The message says why the input cannot be read or where reading stopped.
std::optional<std::string> readUsbInput(const std::string &path, std::optional<UsbDeviceAddress> device,
                                        const UsbReportSink &report);

} // namespace kx::tools
