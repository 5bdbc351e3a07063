// SPDX-License-Identifier: GPL-3.0-or-later
// The comma-separated export (see `ExportKind::CommaSeparated`).
#include "log/export_formats.h"
#include "log/moment_text.h"
#include "log/si_reading.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace kx::log {

namespace {

constexpr std::int64_t kMsecsPerDay = 24 * 60 * 60 * 1000;

// A field as CSV writes it: quoted, its quotes doubled, only when it holds a separator, a quote or a
// line end (no reading does; a log from elsewhere may).
void put(QByteArray &out, const QString &field)
{
    const QByteArray utf8 = field.toUtf8();
    if (!utf8.contains(',') && !utf8.contains('"') && !utf8.contains('\n') && !utf8.contains('\r')) {
        out += utf8;
        return;
    }
    out += '"';
    for (const char c : utf8) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// Milliseconds as seconds with three decimals, a point between them.
QByteArray seconds(std::int64_t msecs)
{
    const std::int64_t whole = std::llabs(msecs);
    return (msecs < 0 ? "-" : "") + QByteArray::number(whole / 1000) + '.'
           + QByteArray::number(whole % 1000).rightJustified(3, '0');
}

class CommaSeparatedFormat : public ExportFormat {
public:
    void header(QByteArray &out) override { out += "time,elapsed_s,value,unit,display,coupling,range,overload\n"; }

    void record(QByteArray &out, const LogRecord &r) override
    {
        const std::optional<std::int64_t> moment = momentMsecs(r.moment);
        m_elapsed += m_seen ? since(moment, r.time) : 0;
        m_seen = true;
        m_lastMoment = moment;
        m_lastTime = r.time;

        const SiReading reading = siReading(r.value, r.unit);
        put(out, moment ? r.moment : QString());
        out += ',' + seconds(m_elapsed) + ',';
        out += reading.value.toLatin1();
        out += ',';
        put(out, reading.unit);
        out += ',';
        put(out, r.value);
        out += ',';
        put(out, r.coupling);
        out += ',';
        put(out, r.rangeMode);
        out += reading.overload ? ",1\n" : ",0\n";
    }

private:
    // The time from the record before to one logged at `moment` and `time`.
    std::int64_t since(const std::optional<std::int64_t> &moment, const QTime &time) const
    {
        if (moment && m_lastMoment)
            return *moment - *m_lastMoment;
        if (!time.isValid() || !m_lastTime.isValid())
            return 0;
        const std::int64_t step = m_lastTime.msecsTo(time);
        return step < 0 ? step + kMsecsPerDay : step;
    }

    bool m_seen = false;
    std::int64_t m_elapsed = 0;
    std::optional<std::int64_t> m_lastMoment;
    QTime m_lastTime;
};

} // namespace

std::unique_ptr<ExportFormat> makeCommaSeparatedFormat()
{
    return std::make_unique<CommaSeparatedFormat>();
}

} // namespace kx::log
