// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_file_checks.h"

#include "log/log_fields.h"
#include "log/moment_text.h"
#include "log/reading_log.h"
#include "meter/reading_text_limits.h"

#include <QFile>
#include <QLocale>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>

namespace kx::log {

namespace {

// Each query finds a row when its rule is broken.
struct SchemaRule {
    const char *query;
    const char *reason;
};

constexpr SchemaRule kSchemaRules[] = {
    {"SELECT 1 FROM main.sqlite_schema WHERE type IN ('trigger', 'view')",
     "it holds triggers or views, which no log table has"},
    {"SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM main.sqlite_schema WHERE type = 'table' AND name = 'log' COLLATE NOCASE)",
     "it holds no table \"log\""},
    {"SELECT 1 FROM main.sqlite_schema WHERE name = 'log' COLLATE NOCASE AND sql LIKE 'CREATE VIRTUAL%'",
     "its table \"log\" is a virtual table"},
    {"SELECT 1 FROM pragma_table_xinfo('log', 'main') WHERE hidden <> 0",
     "its table \"log\" has computed fields"},
    // The log finds its records by their row numbers, which a field of such a name would hide.
    {"SELECT 1 FROM pragma_table_list WHERE schema = 'main' AND name = 'log' COLLATE NOCASE AND wr",
     "its table \"log\" has no row numbers (WITHOUT ROWID), as every log table has"},
    {"SELECT 1 FROM pragma_table_xinfo('log', 'main') WHERE lower(name) IN ('rowid', 'oid', '_rowid_')",
     "its table \"log\" has a field named rowid, oid or _rowid_, which no log table has"},
};

// The highest "no" a log may hold: the largest log numbered on after it still fits the field.
constexpr std::int64_t kHighestRecordNo = std::numeric_limits<std::int32_t>::max() - kSizeLimits.back().records;

// The text fields of a record, by their place after "no" in kLogFields, and the longest text a
// reading gives in each.
struct TextField {
    const char *name;
    int place;
    std::size_t longest;
    bool numbersPass; // a number is what the field holds; only a text can be too long
};
constexpr TextField kTextFields[] = {
    {"time", 1, std::char_traits<char>::length(kStoredTimeFormat), false},
    {"value", 2, meter::kLongestDisplayText, false},
    // A reading's count as text ("-40001"), should the field hold text rather than a number.
    {"Nval", 3, 24, true},
    {"DC/AC", 4, meter::kLongestCouplingText, false},
    {"unit", 5, meter::kLongestUnitText, false},
    {"Auto", 6, meter::kLongestRangeModeText, false},
    {"logged_at", 7, std::size_t(kMomentTextLength), false},
};

// The start of a field's value for a message: one line of plain text, whatever the file holds.
QString shownValue(const Statement &row, int column)
{
    constexpr qsizetype kShown = 20;
    QString shown = row.text(column);
    if (shown.size() > kShown)
        shown = shown.left(kShown) + u'…';
    for (QChar &c : shown) {
        if (!c.isPrint())
            c = QChar::ReplacementCharacter;
    }
    return shown;
}

} // namespace

Status checkRecordFields(const Statement &row, int first)
{
    if (row.kind(first) != Statement::Kind::Integer)
        return {QStringLiteral("its field \"no\" holds \"%1\", which is no record number").arg(shownValue(row, first))};
    const std::int64_t no = row.integer(first);
    if (no < std::numeric_limits<std::int32_t>::min() || no > kHighestRecordNo)
        return {QStringLiteral("its field \"no\" holds %1, beyond the numbers a log can go on from (at most %2)")
                    .arg(no)
                    .arg(kHighestRecordNo)};
    for (const TextField &field : kTextFields) {
        const int column = first + field.place;
        if (field.numbersPass) {
            const Statement::Kind kind = row.kind(column);
            if (kind != Statement::Kind::Text && kind != Statement::Kind::Blob)
                continue;
        }
        // Bytes rather than characters: a reading's texts are plain ASCII. A number's size is that of
        // its text, as it is shown; a missing value has none.
        const int size = row.bytes(column);
        if (std::size_t(size) > field.longest)
            return {QStringLiteral("its field \"%1\" holds \"%2\" (%3 bytes), "
                                   "longer than any reading gives there (at most %4)")
                        .arg(QLatin1String(field.name), shownValue(row, column), QString::number(size),
                             QString::number(field.longest))};
        // A tab or a line break would split a record of the text export in two.
        const std::string_view text = row.utf8View(column);
        if (std::any_of(text.cbegin(), text.cend(), [](char c) { return std::uint8_t(c) < 0x20 || c == 0x7f; }))
            return {QStringLiteral("its field \"%1\" holds \"%2\", with a control character no reading gives")
                        .arg(QLatin1String(field.name), shownValue(row, column))};
    }
    // The moment is unknown (NULL, or empty) in records of older logs; any other value must be one.
    const int moment = first + 7;
    if (row.kind(moment) != Statement::Kind::Null && row.bytes(moment) > 0
        && (row.kind(moment) != Statement::Kind::Text || !momentMsecs(row.text(moment))))
        return {QStringLiteral("its field \"logged_at\" holds \"%1\", which is no moment of logging "
                               "(such as 2026-12-12T19:00:00.250+01:00)")
                    .arg(shownValue(row, moment))};
    return {};
}

Status unreadableRecords(const Database &db, const Status &failure)
{
    if (sqlite3_errcode(db.handle()) == SQLITE_TOOBIG)
        return {QStringLiteral("it holds a field of more than %1 KB, longer than any reading gives")
                    .arg(kLargestValue / 1024)};
    return failure;
}

Status checkLogRecords(Database &db, const char *table)
{
    Statement rows;
    if (Status s = rows.prepare(db, withLogFields("SELECT ", " FROM ") + table); !s.ok())
        return s;
    while (rows.step()) {
        if (Status s = checkRecordFields(rows, 0); !s.ok())
            return s;
    }
    return rows.status().ok() ? Status{} : unreadableRecords(db, rows.status());
}

unsigned newFileMode()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0)
            return 0666 & ~unsigned(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 0644;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Status checkFileToOpen(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {systemError(errno)};
    if (!S_ISREG(st.st_mode))
        return {QStringLiteral("it is not a regular file")};
    if (st.st_size > kLargestLogFile) {
        const QLocale c = QLocale::c();
        return {QStringLiteral("at %1 it is larger than any log (at most %2)")
                    .arg(c.formattedDataSize(st.st_size, 1, QLocale::DataSizeTraditionalFormat),
                         c.formattedDataSize(kLargestLogFile, 0, QLocale::DataSizeTraditionalFormat))};
    }
    return {};
}

Status checkLogContent(Database &db)
{
    Statement check;
    if (Status s = check.prepare(db, "PRAGMA main.quick_check(1)"); !s.ok())
        return s;
    // The first problem found, after a line naming the schema.
    if (check.step() && check.text(0) != u"ok")
        return {QStringLiteral("it is damaged (%1)").arg(check.text(0).section(u'\n', -1))};
    if (!check.status().ok())
        return check.status();
    for (const SchemaRule &rule : kSchemaRules) {
        Statement broken;
        if (Status s = broken.prepare(db, rule.query); !s.ok())
            return s;
        if (broken.step())
            return {QString::fromUtf8(rule.reason)};
        if (!broken.status().ok())
            return broken.status();
    }
    return {};
}

Status checkSaveTarget(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return errno == ENOENT ? Status{} : Status{systemError(errno)};
    if (!S_ISREG(st.st_mode))
        return {QStringLiteral("it is not a regular file")};
    // Renaming the saved file over it would need no right to the file itself; the user's right to
    // change it is what counts. Opening it for writing changes nothing.
    const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {systemError(errno)};
    ::close(fd);
    return {};
}

} // namespace kx::log
