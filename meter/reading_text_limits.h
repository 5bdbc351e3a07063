// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace kx::meter {

// The longest texts a decoded reading gives, over every decoder and profile of both programs, so
// that a log written by either fits: a log file with a longer field holds no reading.
inline constexpr std::size_t kLongestDisplayText = 7;   // "-4.0000": sign, five digits, one point
inline constexpr std::size_t kLongestUnitText = 4;      // "kRPM", "MRPM" of the rotation speed
inline constexpr std::size_t kLongestCouplingText = 2;  // "AC", "DC"
inline constexpr std::size_t kLongestRangeModeText = 4; // "AUTO", "MANU"

} // namespace kx::meter
