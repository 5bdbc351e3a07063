// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "meter/profile.h"
#include "tools/decode/usbmon_packet.h"

#include <optional>
#include <string>
#include <variant>

namespace kx::tools {

struct DecodeOptions {
    meter::ProfileFlags flags = meter::buildProfileFlags();
    std::optional<std::string> setmax;
    std::optional<std::string> setmin;
    bool hex = false;
    // Empty or "-": standard input.
    std::string input;
    // --usb: INPUT holds the adapter's reports (text or a usbmon capture), of DEVICE in a capture.
    bool usb = false;
    std::optional<UsbDeviceAddress> device;
    // --quiet: no JSON lines on standard output (they still go to a broker).
    bool quiet = false;
    bool help = false;
};

// The command line, or the message saying what is wrong with it.
std::variant<DecodeOptions, std::string> parseDecodeOptions(int argc, char **argv);

extern const char *const kDecodeUsage;

} // namespace kx::tools
