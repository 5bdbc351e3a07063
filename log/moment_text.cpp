// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/moment_text.h"

#include <QDate>
#include <QDateTime>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace kx::log {

namespace {

// Where the text holds digits and what stands between them.
constexpr char kShape[] = "dddd-dd-ddTdd:dd:dd.ddd+dd:dd";
// The shape has one character per position of the text, so `hasShape` can check both by the same
// index.
static_assert(sizeof kShape - 1 == kMomentTextLength);

// The whole number of `n` digits at `at`.
int number(QStringView text, qsizetype at, int n)
{
    int value = 0;
    // Only reached after `hasShape` has passed, so every character read here is a digit.
    for (int i = 0; i < n; ++i)
        value = value * 10 + text[at + i].digitValue();
    return value;
}

bool hasShape(QStringView text)
{
    if (text.size() != kMomentTextLength)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char want = kShape[i];
        // A digit stands where the shape has 'd', either sign where it has '+', and the same
        // separator everywhere else.
        const bool fits = want == 'd' ? c >= u'0' && c <= u'9' : want == '+' ? c == u'+' || c == u'-' : c == QLatin1Char(want);
        if (!fits)
            return false;
    }
    return true;
}

} // namespace

std::string momentText(std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    const auto since = when.time_since_epoch();
    // Floor, not truncate: a moment before 1970 still belongs to the second before it.
    const auto seconds = floor<std::chrono::seconds>(since);
    // Always 0 to 999, since the seconds were floored: -1500 ms gives -2 seconds and 500 ms.
    const auto millis = duration_cast<milliseconds>(since - seconds).count();
    const std::time_t t = seconds.count();
    std::tm local{};
    localtime_r(&t, &local);
    // `tm_gmtoff` is in seconds east of UTC. A value of -12600 gives -210 minutes, written as
    // "-03:30", with the sign apart from the hours.
    const long offset = local.tm_gmtoff / 60;
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03lld%c%02ld:%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<long long>(millis), offset < 0 ? '-' : '+', std::labs(offset) / 60,
                  std::labs(offset) % 60);
    return text;
}

// Reverses `momentText`: the fields are read as UTC, then the offset is taken off. For example,
// 10:00 at +02:00 gives 08:00 UTC.
std::optional<std::int64_t> momentMsecs(QStringView text)
{
    if (!hasShape(text))
        return std::nullopt;
    const QDate date(number(text, 0, 4), number(text, 5, 2), number(text, 8, 2));
    const QTime time(number(text, 11, 2), number(text, 14, 2), number(text, 17, 2), number(text, 20, 3));
    const int offsetHours = number(text, 24, 2), offsetMinutes = number(text, 27, 2);
    // The offsets in use on Earth lie within fourteen hours of UTC.
    if (!date.isValid() || !time.isValid() || offsetHours > 14 || offsetMinutes > 59)
        return std::nullopt;
    // Position 23 holds the offset's sign.
    const std::int64_t offset = (offsetHours * 60 + offsetMinutes) * std::int64_t(60'000) * (text[23] == u'-' ? -1 : 1);
    return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() - offset;
}

QTime momentTimeOfDay(QStringView text)
{
    // `momentMsecs` does the whole check, so a time is returned only for a valid moment, with its
    // milliseconds dropped.
    if (!momentMsecs(text))
        return {};
    return QTime(number(text, 11, 2), number(text, 14, 2), number(text, 17, 2));
}

} // namespace kx::log
