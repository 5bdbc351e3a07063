// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/common/tool_text.h"

#include <cstdio>

namespace kx::tools {

// Relies on '0'–'9', 'A'–'F' and 'a'–'f' each being contiguous runs, so 'c' gives 'c' - 'a' + 10 =
// 12.
int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string hexBytes(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const unsigned char b : bytes) {
        // A space goes before every byte but the first, so {0x0A, 0x31} gives "0A 31" with no
        // trailing space, and empty input gives "".
        if (!text.empty())
            text += ' ';
        text += kHexDigits[b >> 4];
        text += kHexDigits[b & 0x0F];
    }
    return text;
}

void appendJsonString(std::string &out, std::string_view value)
{
    out += '"';
    for (const char c : value) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace kx::tools
