// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_fields.h"

#include "log/sqlite_db.h"

#include <QString>

namespace kx::log {

namespace {

// "HH:mm:ss" as stored; anything else is no valid time.
QTime storedTime(QStringView text)
{
    // Two decimal digits starting at `at` as a number, or -1 when either is no digit, which makes
    // the QTime built below invalid.
    const auto two = [&](int at) {
        const int hi = text[at].digitValue(), lo = text[at + 1].digitValue();
        return hi < 0 || lo < 0 ? -1 : hi * 10 + lo;
    };
    // The size and colon checks come first, so `two` never reads past the text. "07:05:09" gives
    // 7, 5, 9; "24:00:00" gives an invalid QTime, since hours stop at 23.
    if (text.size() != 8 || text[2] != u':' || text[5] != u':')
        return {};
    return QTime(two(0), two(3), two(6));
}

// `kStoredTimeFormat`, written digit by digit: a format string would be parsed again for every
// record.
QString storedTimeText(const QTime &time)
{
    // An invalid time is stored as empty text, which storedTime reads back as invalid because its
    // size is not 8.
    if (!time.isValid())
        return {};
    const int fields[] = {time.hour(), time.minute(), time.second()};
    // The text starts as eight colons; the loop overwrites places 0-1, 3-4 and 6-7 with digits and
    // leaves the colons at 2 and 5, so 9:05:07 becomes "09:05:07".
    QString text(8, u':');
    for (int i = 0; i < 3; ++i) {
        text[3 * i] = QChar(u'0' + fields[i] / 10);
        text[3 * i + 1] = QChar(u'0' + fields[i] % 10);
    }
    return text;
}

} // namespace

std::string logTableSql(const char *schema)
{
    // The schema is joined straight onto "log", so a non-empty schema must end with its dot:
    // "dest." gives CREATE TABLE dest.log.
    return std::string("CREATE TABLE ") + schema + R"(log ("no" INTEGER, "time" TEXT, "value" TEXT,
    "Nval" REAL, "DC/AC" TEXT, "unit" TEXT, "Auto" TEXT, "logged_at" TEXT, "Not" INTEGER PRIMARY KEY))";
}

std::string withLogFields(const char *before, const char *after)
{
    return std::string(before) + kLogFields + after;
}

std::string readableLogFields(const Database &db, const char *schema)
{
    Statement moment;
    if (!moment.prepare(db, "SELECT count(*) FROM pragma_table_info('log', ?1) WHERE lower(name) = 'logged_at'").ok())
        return {};
    moment.bindUtf8(1, schema);
    if (!moment.step())
        return {};
    if (moment.integer(0) > 0)
        return kLogFields;
    // For an older table, NULL takes the eighth place, so the select still yields eight columns in
    // the order recordAt reads.
    return R"("no", "time", "value", "Nval", "DC/AC", "unit", "Auto", NULL)";
}

LogRecord recordAt(const Statement &row)
{
    LogRecord r;
    // Columns 0 to 7 follow kLogFields; the stored integer is narrowed to 32 bits.
    r.no = std::int32_t(row.integer(0));
    r.time = storedTime(row.text(1));
    r.value = row.text(2);
    r.nval = row.real(3);
    r.coupling = row.text(4);
    r.unit = row.text(5);
    r.rangeMode = row.text(6);
    r.moment = row.text(7);
    return r;
}

void bindRecord(Statement &insert, const LogRecord &record)
{
    insert.bind(1, std::int64_t(record.no));
    insert.bind(2, storedTimeText(record.time));
    insert.bind(3, record.value);
    insert.bind(4, record.nval);
    insert.bind(5, record.coupling);
    insert.bind(6, record.unit);
    insert.bind(7, record.rangeMode);
    // An empty moment is stored as NULL, the same unknown moment that older tables give.
    if (record.moment.isEmpty())
        insert.bindNull(8);
    else
        insert.bind(8, record.moment);
}

} // namespace kx::log
