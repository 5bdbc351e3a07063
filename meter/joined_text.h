// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "meter/failure.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kx::meter {

// A short text joined from sign, digit glyphs and points in a fixed buffer, so that composing a
// reading never allocates. A glyph 0 is a blank digit and adds nothing.
class JoinedText {
public:
    JoinedText &operator+=(char glyph)
    {
        if (glyph != 0 && m_size < m_buffer.size())
            m_buffer[m_size++] = glyph;
        return *this;
    }
    std::string_view view() const { return {m_buffer.data(), m_size}; }

private:
    std::array<char, 32> m_buffer{};
    std::size_t m_size = 0;
};

// Reads TEXT as a signed whole number into VALUE; a text that is none is the frame's failure.
Failure toInteger(std::string_view text, std::int32_t &value);

} // namespace kx::meter
