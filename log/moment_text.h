// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>
#include <QTime>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace kx::log {

// The moment in local time with milliseconds and the UTC offset then in force, as ISO 8601 writes
// it: "2024-05-17T14:03:09.250+02:00". Readings carry it in the log, the CSV export and the
// messages to a broker.
std::string momentText(std::chrono::system_clock::time_point when);
inline constexpr qsizetype kMomentTextLength = 29;

// A moment as `momentText` writes it, read back: milliseconds since 1970 (UTC), or nothing for any
// other text.
std::optional<std::int64_t> momentMsecs(QStringView text);
// Its local time of day, whole seconds; invalid for a text that is no moment.
QTime momentTimeOfDay(QStringView text);

} // namespace kx::log
