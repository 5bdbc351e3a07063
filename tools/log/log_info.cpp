// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/log/log_info.h"

#include "display/unit_glyphs.h"

namespace kx::logtool {

namespace {

// The moment of logging; a record from a log saved before moments were kept has its time of day.
QString whenLogged(const log::LogRecord &record)
{
    if (!record.moment.isEmpty())
        return record.moment;
    if (record.time.isValid())
        return record.time.toString(u"HH:mm:ss") + QStringLiteral(" (date and offset unknown)");
    return QStringLiteral("unknown");
}

} // namespace

void LogInfo::add(const log::LogRecord &record)
{
    if (m_records++ == 0)
        m_first = record;
    m_last = record;
    const QString unit = display::unitGlyphs(record.unit);
    if (!unit.isEmpty() && !m_units.contains(unit))
        m_units << unit;
}

QString LogInfo::text() const
{
    QString out = QStringLiteral("records: %1\n").arg(m_records);
    if (m_records > 0)
        out += QStringLiteral("first: %1\nlast: %2\n").arg(whenLogged(m_first), whenLogged(m_last));
    return out + QStringLiteral("units: %1\n").arg(m_units.join(QStringLiteral(", ")));
}

} // namespace kx::logtool
