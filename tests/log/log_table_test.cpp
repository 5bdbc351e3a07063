// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_fakes.h"

#include "log/sqlite_db.h"

#include <QDir>
#include <QFileInfo>

namespace kx::log::testing {
namespace {

using LogTableTest = LogFixture;

// Reads up to n records starting at zero-based position first and returns their "no" fields. For
// example, after 705 records, (695, 10) gives 696 to 705. A failed read is only recorded as a
// failed expectation, so the caller compares against whatever rows arrived.
std::vector<std::int32_t> numbers(const LogTable &table, std::int64_t first, std::int64_t n)
{
    std::vector<LogRecord> rows;
    EXPECT_TRUE(table.read(first, n, rows).ok());
    std::vector<std::int32_t> nos;
    for (const LogRecord &r : rows)
        nos.push_back(r.no);
    return nos;
}

// Both ends are included, so (1, 4) gives {1, 2, 3, 4}. When from exceeds to, the result is empty,
// which the tests use as the expected value for an emptied log.
std::vector<std::int32_t> range(std::int32_t from, std::int32_t to)
{
    std::vector<std::int32_t> v;
    for (std::int32_t i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

// Opens a connection of its own, separate from the fixture's table, runs sql and returns the first
// column of the first row as an integer. Callers close the table first because an open table holds
// its file against other users. st is declared after db, so it is destroyed before the connection
// it was prepared on.
std::int64_t scalar(const QString &path, const char *sql)
{
    Database db;
    Statement st;
    EXPECT_TRUE(db.open(path, false).ok());
    EXPECT_TRUE(st.prepare(db, sql).ok());
    EXPECT_TRUE(st.step());
    return st.integer(0);
}

// Appends, reads and clears all work without touching the file's bytes. Records appended after
// opening exist only until saved, so closing and reopening the same file shows none of them.
TEST_F(LogTableTest, LoggingNeverChangesTheFileAndClosingDiscardsPending)
{
    const QByteArray before = fileBytes(table.path());
    // A non-empty snapshot shows the fixture's start-up table already exists on disk, so an
    // unchanged result later is not just an empty file compared with an empty file.
    ASSERT_FALSE(before.isEmpty());
    appendRecords(300);
    EXPECT_EQ(table.count(), 300);
    EXPECT_EQ(numbers(table, 0, 300), range(1, 300));
    std::vector<LogRecord> rows;
    // Position 7 is the eighth record, and the time, value and unit expected here are the ones the
    // fixture's appendRecords gives it.
    ASSERT_TRUE(table.read(7, 1, rows).ok());
    EXPECT_EQ(rows.at(0).time, QTime(9, 30, 8));
    EXPECT_EQ(rows.at(0).value, "1.234");
    EXPECT_EQ(rows.at(0).unit, "V");
    EXPECT_TRUE(table.hasUnsavedRecords());
    ASSERT_TRUE(table.clear().ok());
    appendRecords(2);
    EXPECT_EQ(fileBytes(table.path()), before);
    const QString file = table.path();
    // Closing drops the two records appended after the clear, and the file still matches the first
    // snapshot.
    table.close();
    EXPECT_EQ(fileBytes(file), before);
    ASSERT_TRUE(table.open(file).ok());
    EXPECT_EQ(table.count(), 0);
    EXPECT_FALSE(table.hasUnsavedRecords());
}

// While the fixture's table holds the file, a second LogTable is refused. Its message wraps the
// engine's "database is locked" text, and the refused table stays closed. Once the holder closes,
// the same path opens.
TEST_F(LogTableTest, SecondUserOfTheFileGetsTheEngineError)
{
    LogTable second;
    const Status s = second.open(table.path());
    EXPECT_EQ(s.error, "Cannot open " + table.path()
                           + ": the log table is in use by another program, perhaps another copy of this one "
                             "(database is locked)");
    EXPECT_FALSE(second.isOpen());
    table.close();
    EXPECT_TRUE(second.open(path("Kx52bdb.db")).ok());
}

// Copies started in one directory each log into a start-up table of their own, made beside the
// first; a table that cannot be opened for any other reason is said as ever.
TEST_F(LogTableTest, EachCopyTakesAStartupTableOfItsOwn)
{
    // openStartup on a start-up file already held picks a sibling name with the suffix -2, then
    // -3. Each copy gets a separate table, so a record appended in one is counted in no other.
    const QString startup = path("Kx52bdb.db");
    ASSERT_EQ(table.path(), startup);
    LogTable second, third;
    ASSERT_TRUE(second.openStartup(startup).ok());
    ASSERT_TRUE(third.openStartup(startup).ok());
    EXPECT_EQ(second.path(), path("Kx52bdb-2.db"));
    EXPECT_EQ(third.path(), path("Kx52bdb-3.db"));
    ASSERT_TRUE(second.append(record(1, "1.000")).ok());
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(third.count(), 0);
    // The second's table is free again: the next copy takes it.
    second.close();
    LogTable fourth;
    // Suffix -2 is free again after second closed, and fourth takes it rather than moving on to
    // -4.
    ASSERT_TRUE(fourth.openStartup(startup).ok());
    EXPECT_EQ(fourth.path(), path("Kx52bdb-2.db"));

    // This file opens but has no "log" table, so openStartup reports that reason and creates no -2
    // sibling. Only a file in use leads to a sibling name.
    execOn(path("damaged.db"), "CREATE TABLE readings (x)");
    const Status s = LogTable().openStartup(path("damaged.db"));
    EXPECT_EQ(s.error, "Cannot open " + path("damaged.db") + ": it holds no table \"log\"");
    EXPECT_FALSE(QFileInfo::exists(path("damaged-2.db")));
}

// Saving the same 700 records twice, once from memory and once from the reopened file, produces
// identical bytes. The size bound of 20 bytes per record checks that the records were actually
// written.
TEST_F(LogTableTest, TableSaveRoundTripsByteForByte)
{
    appendRecords(700);
    ASSERT_TRUE(table.saveAsTable(path("a.db")).ok());
    ASSERT_TRUE(table.open(path("a.db")).ok());
    EXPECT_EQ(table.count(), 700);
    EXPECT_FALSE(table.hasUnsavedRecords());
    ASSERT_TRUE(table.saveAsTable(path("b.db")).ok());
    const QByteArray a = fileBytes(path("a.db")), b = fileBytes(path("b.db"));
    EXPECT_GT(a.size(), 700 * 20);
    EXPECT_EQ(a.size(), b.size());
    EXPECT_EQ(a, b);

    // Pending records follow the file's and get keys of their own.
    appendRecords(5, 701);
    EXPECT_EQ(numbers(table, 695, 10), range(696, 705));
    ASSERT_TRUE(table.saveAsTable(path("c.db")).ok());
    table.close();
    // 705 distinct keys mean no pending record reused a file key. The highest key belonging to
    // record 705 shows keys follow table order, and pk = 1 shows "Not" is the saved table's
    // primary key.
    EXPECT_EQ(scalar(path("c.db"), R"(SELECT count(DISTINCT "Not") FROM log)"), 705);
    EXPECT_EQ(scalar(path("c.db"), R"(SELECT "no" FROM log ORDER BY "Not" DESC LIMIT 1)"), 705);
    EXPECT_EQ(scalar(path("c.db"), R"(SELECT pk FROM pragma_table_info('log') WHERE name = 'Not')"), 1);
}

TEST_F(LogTableTest, RowsAreFoundWhateverTheFileKeys)
{
    // A table written elsewhere, with gaps between its keys.
    execOn(path("gaps.db"), (QByteArray(kTableBeforeMoments) + R"(
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)
        INSERT INTO log SELECT i, '10:00:00', '0.5', 5, 'AC', 'mA', 'MANU', i * 10 FROM n;)").constData());
    ASSERT_TRUE(table.open(path("gaps.db")).ok());
    appendRecords(10, 601);
    EXPECT_EQ(table.count(), 610);
    EXPECT_EQ(numbers(table, 250, 20), range(251, 270));
    EXPECT_EQ(numbers(table, 511, 1), range(512, 512));
    EXPECT_EQ(numbers(table, 595, 10), range(596, 605));
    // Asking for 100 records from position 605 of 610 returns only the 5 that exist.
    EXPECT_EQ(numbers(table, 605, 100), range(606, 610));
    ASSERT_TRUE(table.saveAsTable(path("copy.db")).ok());
    table.close();
    EXPECT_EQ(scalar(path("copy.db"), R"(SELECT count(DISTINCT "Not") FROM log)"), 610);
}

// Whatever a log file holds in its key "Not", records are added after its own and every record is
// saved, keyed afresh in table order.
TEST_F(LogTableTest, AnyKeysTakeNewRecordsAndSave)
{
    const char *keyed = R"(CREATE TABLE log ("no" INTEGER, "time" TEXT, "value" TEXT, "Nval" REAL,
        "DC/AC" TEXT, "unit" TEXT, "Auto" TEXT, "Not" %1);
        INSERT INTO log VALUES (1, '10:00:00', '1', 1, '', 'V', '', %2), (2, '10:00:01', '2', 2, '', 'V', '', %3);)";
    // The key values test distinct cases. One case uses the largest 64-bit integer, so adding one
    // to it would overflow. Others use text, a duplicate, NULL, and a real followed by a smaller
    // negative number. Whatever the file held, the new records 3 and 4 follow and the saved keys
    // become 1 to 4.
    const struct {
        const char *file;
        const char *type, *first, *second;
    } cases[] = {
        {"largest.db", "INTEGER PRIMARY KEY", "9223372036854775806", "9223372036854775807"},
        {"text.db", "", "'one'", "'two'"},
        {"twice.db", "INTEGER", "7", "7"},
        {"none.db", "", "NULL", "NULL"},
        {"real.db", "", "1.5", "-3"},
    };
    for (const auto &c : cases) {
        // arg fills %1 with the column type and %2 and %3 with the two stored keys.
        execOn(path(c.file), qPrintable(QString::fromLatin1(keyed).arg(QLatin1String(c.type), QLatin1String(c.first),
                                                                        QLatin1String(c.second))));
        ASSERT_TRUE(table.open(path(c.file)).ok()) << c.file;
        appendRecords(2, 3);
        // Comparing the error with "" makes a failure print the save's own message.
        EXPECT_EQ(table.saveAsTable(path("copy.db")).error, "") << c.file;
        EXPECT_EQ(numbers(table, 0, 10), range(1, 4)) << c.file;
        EXPECT_EQ(scalar(path("copy.db"), R"(SELECT group_concat("Not") = '1,2,3,4' FROM log)"), 1) << c.file;
        EXPECT_EQ(scalar(path("copy.db"), R"(SELECT group_concat("no") = '1,2,3,4' FROM log)"), 1) << c.file;
    }
    // A save into a directory that does not exist must fail, not report success.
    EXPECT_FALSE(table.saveAsTable(path("no/such/dir/x.db")).ok());
}

// clear hides both the five records in a.db and the two pending ones, yet leaves a.db's bytes
// alone. The next record is numbered 1 and is the only one in b.db.
TEST_F(LogTableTest, EmptyingHidesTheFileRecordsButNotTheFile)
{
    appendRecords(5);
    ASSERT_TRUE(table.saveAsTable(path("a.db")).ok());
    ASSERT_TRUE(table.open(path("a.db")).ok());
    const QByteArray saved = fileBytes(path("a.db"));
    appendRecords(2, 6);
    ASSERT_TRUE(table.clear().ok());
    EXPECT_EQ(table.count(), 0);
    appendRecords(1, 1);
    EXPECT_EQ(numbers(table, 0, 10), range(1, 1));
    ASSERT_TRUE(table.saveAsTable(path("b.db")).ok());
    EXPECT_EQ(fileBytes(path("a.db")), saved);
    table.close();
    EXPECT_EQ(scalar(path("b.db"), "SELECT count(*) FROM log"), 1);
}

// After saving onto its own open file, the table is still open on a.db. It shows records 1 to 5
// and still holds the file against another LogTable until it closes.
TEST_F(LogTableTest, SavingOntoTheOpenFileKeepsTheLog)
{
    appendRecords(3);
    ASSERT_TRUE(table.saveAsTable(path("a.db")).ok());
    ASSERT_TRUE(table.open(path("a.db")).ok());
    appendRecords(2, 4);
    ASSERT_TRUE(table.saveAsTable(path("a.db")).ok());
    EXPECT_TRUE(table.isOpen());
    EXPECT_EQ(numbers(table, 0, 10), range(1, 5));
    LogTable other;
    EXPECT_TRUE(other.open(path("a.db")).error.startsWith("Cannot open " + path("a.db") + ": the log table is in use"));
    table.close();
    ASSERT_TRUE(other.open(path("a.db")).ok());
    EXPECT_EQ(numbers(other, 0, 10), range(1, 5));
}

TEST_F(LogTableTest, SavedTableHasTheUsualPermissions)
{
    // What any new file of this user gets, not a temporary file's owner-only access.
    QFile plain(path("plain"));
    // A newly created plain file shows the permissions this user's new files get, which a newly
    // saved table is expected to match.
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    const QFile::Permissions usual = plain.permissions();
    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
        | QFile::ReadGroup | QFile::WriteGroup;
    const struct {
        const char *file;
        std::optional<QFile::Permissions> before;
        QFile::Permissions after;
    } cases[] = {
        {"new.db", std::nullopt, usual},
        {"replaced.db", shared, shared},
    };
    appendRecords(2);
    for (const auto &c : cases) {
        // The first save creates the file so its permissions can be set. The second save replaces
        // it and must keep those permissions.
        if (c.before) {
            ASSERT_TRUE(table.saveAsTable(path(c.file)).ok());
            ASSERT_TRUE(QFile::setPermissions(path(c.file), *c.before));
        }
        ASSERT_TRUE(table.saveAsTable(path(c.file)).ok());
        EXPECT_EQ(QFile::permissions(path(c.file)), c.after) << c.file;
    }
}

} // namespace
} // namespace kx::log::testing
