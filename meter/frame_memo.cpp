// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/frame_memo.h"

namespace kx::meter {

void FrameMemo::append(std::string_view line)
{
    // Once the ring has wrapped, assign reuses the oldest slot's storage; m_next then points at
    // the new oldest line.
    m_lines[m_next].assign(line);
    m_next = (m_next + 1) % kLines;
    if (m_count < kLines)
        ++m_count;
}

} // namespace kx::meter
