// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/hex_tokens.h"

#include "tools/common/tool_text.h"

#include <cctype>

namespace kx::tools {

namespace {

// The token as printable ASCII, its other bytes as \xNN: the message stays one line of text
// whatever the input holds (control characters, terminal escapes, bytes of no character).
std::string shown(const std::string &token)
{
    std::string out;
    for (const char c : token) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7F && c != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0xF];
        }
    }
    return out;
}

} // namespace

std::optional<std::string> HexTokens::add(std::string_view text, std::vector<std::uint8_t> &bytes)
{
    for (char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            // A token longer than a byte is already bad; keep only what the message shows.
            if (token_.size() < kShown)
                token_ += c;
            ++length_;
            continue;
        }
        if (std::optional<std::string> error = finish(bytes))
            return error;
    }
    return std::nullopt;
}

std::optional<std::string> HexTokens::finish(std::vector<std::uint8_t> &bytes)
{
    if (length_ == 0)
        return std::nullopt;
    if (length_ != 2 || hexDigitValue(token_[0]) < 0 || hexDigitValue(token_[1]) < 0)
        return "'" + shown(token_) + (length_ > token_.size() ? "...'" : "'") + " is not a two-digit hex byte";
    bytes.push_back(static_cast<std::uint8_t>(hexDigitValue(token_[0]) << 4 | hexDigitValue(token_[1])));
    token_.clear();
    length_ = 0;
    return std::nullopt;
}

} // namespace kx::tools
