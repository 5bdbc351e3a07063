// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::tools {

// Whitespace-separated two-digit hex bytes in text that arrives in pieces: a token may end in the
// next piece, or at the end of the input.
class HexTokens {
public:
    // Appends the bytes of the tokens TEXT completes, or says what is wrong with the first bad one.
    std::optional<std::string> add(std::string_view text, std::vector<std::uint8_t> &bytes);
    // Ends the token in progress, if any, as add() does.
    std::optional<std::string> finish(std::vector<std::uint8_t> &bytes);

private:
    static constexpr std::size_t kShown = 16;
    std::string token_;
    std::size_t length_ = 0;
};

} // namespace kx::tools
