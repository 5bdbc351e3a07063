#pragma once

#include <chrono>
#include <string>

namespace kx::mqtt {

// The moment in local time with milliseconds and the UTC offset, as ISO 8601 writes it:
// "2024-05-17T14:03:09.250+02:00".
std::string readingTime(std::chrono::system_clock::time_point when);

} // namespace kx::mqtt
