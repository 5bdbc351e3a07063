// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kx::meter {

// The hidden frame log: the last kLines frame texts, oldest first. A meter sends about 20 lines a
// second for hours, so the log keeps a recent window instead of every line; once full, each new
// line reuses the storage of the oldest one.
class FrameMemo {
public:
    static constexpr std::size_t kLines = 1000;

    void append(std::string_view line);
    std::size_t size() const { return m_count; }
    // Line I, 0 being the oldest kept.
    std::string_view line(std::size_t i) const { return m_lines[(m_next + kLines - m_count + i) % kLines]; }

private:
    std::array<std::string, kLines> m_lines;
    std::size_t m_next = 0;
    std::size_t m_count = 0;
};

} // namespace kx::meter
