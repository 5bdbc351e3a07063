/*
 * Formats a system_clock moment as local ISO 8601 text with milliseconds and a numeric UTC offset,
 * using localtime_r and its tm_gmtoff field.
 */
#include "tools/mqtt/reading_time.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace kx::mqtt {

std::string readingTime(std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    const auto since = when.time_since_epoch();
    // Floor, not truncate: a moment before 1970 still belongs to the second before it.
    const auto seconds = floor<std::chrono::seconds>(since);
    // After flooring, this is always 0 to 999, even before 1970.
    const auto millis = duration_cast<milliseconds>(since - seconds).count();
    const std::time_t t = seconds.count();
    std::tm local{};
    localtime_r(&t, &local);
    // The offset is in minutes, and its sign is written apart from it: -90 becomes "-01:30".
    const long offset = local.tm_gmtoff / 60;
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03lld%c%02ld:%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<long long>(millis), offset < 0 ? '-' : '+', std::labs(offset) / 60,
                  std::labs(offset) % 60);
    return text;
}

} // namespace kx::mqtt
