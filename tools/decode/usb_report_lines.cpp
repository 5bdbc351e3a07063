// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/usb_report_lines.h"

namespace kx::tools {

// Without a tokenizer error, the bytes gathered so far are checked against the adapter's report
// length as the line grows. Passing the same count twice means only the too-long check can fire.
std::optional<std::string> UsbReportLines::checked(std::optional<std::string> error)
{
    // Checked as the line grows, so that a line without an end never piles up in memory.
    if (!error)
        error = adapterReportFault(bytes_.size(), bytes_.size());
    if (error)
        return "line " + std::to_string(line_) + ": " + *error;
    return std::nullopt;
}

// A blank line gives no bytes and reports nothing, but line_ still advances, so the numbers in
// messages match the input's lines.
std::optional<std::string> UsbReportLines::endLine()
{
    if (std::optional<std::string> error = checked(tokens_.finish(bytes_)))
        return error;
    if (!bytes_.empty())
        report_(bytes_);
    bytes_.clear();
    ++line_;
    return std::nullopt;
}

// A piece without a newline leaves its partial line pending in the tokenizer and bytes_, to be
// continued by the next add.
std::optional<std::string> UsbReportLines::add(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (std::optional<std::string> error = checked(tokens_.add(text.substr(0, end), bytes_)))
            return error;
        if (end == std::string_view::npos)
            return std::nullopt;
        if (std::optional<std::string> error = endLine())
            return error;
        text.remove_prefix(end + 1);
    }
    return std::nullopt;
}

// Ends a last line that has no newline. Input that ends with a newline ends here with an empty
// line, which reports nothing.
std::optional<std::string> UsbReportLines::finish() { return endLine(); }

} // namespace kx::tools
