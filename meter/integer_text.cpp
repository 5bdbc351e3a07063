// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/integer_text.h"

#include <charconv>

namespace kx::meter {

std::optional<std::int32_t> parseInteger(std::string_view text)
{
    std::string_view digits = text;
    bool negative = false;
    // A single leading sign is taken off by hand and remembered; only digits are left for
    // from_chars.
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // from_chars would take a second sign ("--0", "+-0") as part of the number.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9')
        return std::nullopt;
    // The magnitude is read in 64 bits, so "-2147483648", whose magnitude exceeds INT32_MAX, still
    // parses before the range check.
    std::int64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // Any character left over fails: "12a" or "1 " gives nothing, as does a magnitude too large
    // for 64 bits.
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Example: "-2147483648" fits and converts, "2147483648" is one past INT32_MAX and gives
    // nothing.
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string notIntegerMessage(std::string_view text)
{
    std::string message;
    // The fixed quote and wording take 31 characters, so the message fits in one allocation.
    message.reserve(text.size() + 32);
    message += '\'';
    message += text;
    message += "' is not a valid integer value";
    return message;
}

} // namespace kx::meter
