// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/decode/hex_tokens.h"
#include "tools/decode/usb_capture_replay.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::tools {

// Adapter reports written as text, one a line in hex ("F2 5E 62 00 00 00 00 00", the data bytes
// without a report ID), arriving in pieces cut anywhere. Blank lines are passed over.
class UsbReportLines {
public:
    explicit UsbReportLines(UsbReportSink report) : report_(std::move(report)) {}

    // Hands on every report TEXT completes; the message names the line that is no report.
    std::optional<std::string> add(std::string_view text);
    // The end of the input ends the last line.
    std::optional<std::string> finish();

private:
    std::optional<std::string> endLine();
    std::optional<std::string> checked(std::optional<std::string> error);

    UsbReportSink report_;
    HexTokens tokens_;
    std::vector<std::uint8_t> bytes_;
    std::uint64_t line_ = 1;
};

} // namespace kx::tools
