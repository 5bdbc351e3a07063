// SPDX-License-Identifier: GPL-3.0-or-later
// Every record keeps the moment it was logged: date, time with milliseconds and the UTC offset.
// Saved tables carry it in the field "logged_at"; tables and recovery files from before it open
// with the moment unknown.
#include "log_fakes.h"

#include "log/log_files.h"
#include "log/moment_text.h"

namespace kx::log::testing {
namespace {

std::vector<LogRecord> allRecords(const LogTable &table)
{
    std::vector<LogRecord> records;
    EXPECT_TRUE(table.read(0, table.count(), records).ok());
    return records;
}

TEST(MomentText, ReadsBackOnlyWhatItWrites)
{
    const struct {
        const char *text;
        std::optional<std::int64_t> msecs;
    } cases[] = {
        {"2024-05-17T14:03:09.025+02:00", 1715947389025},
        {"2024-05-17T08:33:09.025-03:30", 1715947389025},
        {"1969-12-31T23:59:59.999+00:00", -1},
        {"2024-02-29T00:00:00.000+14:00", 1709114400000},
        {"2023-02-29T00:00:00.000+01:00", std::nullopt}, // no such day
        {"2024-05-17T24:00:00.000+01:00", std::nullopt},
        {"2024-05-17T14:03:09.025+15:00", std::nullopt}, // no such offset
        {"2024-05-17T14:03:09.025+02:60", std::nullopt},
        {"2024-05-17T14:03:09.025Z", std::nullopt},
        {"2024-05-17 14:03:09.025+02:00", std::nullopt},
        {"2024-05-17T14:03:09+02:00", std::nullopt},
        {"2024-05-17T14:03:09.0250+02:00", std::nullopt},
        {"٢٠٢٤-05-17T14:03:09.025+02:00", std::nullopt}, // digits of another script
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(momentMsecs(QString::fromUtf8(c.text)), c.msecs) << c.text;
    EXPECT_EQ(momentTimeOfDay(u"2024-05-17T14:03:09.925+02:00"), QTime(14, 3, 9));
    EXPECT_FALSE(momentTimeOfDay(u"2024-05-17T14:03:09").isValid());
}

using MomentTest = LogFixture;

// The moment of logging goes from the clock into the record, the saved table and back, beside a
// time of day that stays as it was.
TEST_F(MomentTest, LoggedMomentIsSavedAndOpensAgain)
{
    FakeClock clock;
    FakeBoxes boxes;
    FakeDialogs dialogs;
    ReadingLog log(table, clock, boxes);
    log.setRepeatFilter(false);
    clock.time = QTime(23, 59, 59, 875);
    ASSERT_TRUE(log.offer({"1.234", "DC", "V", "AUTO", 1234}).ok());
    clock.date = QStringLiteral("2026-12-13");
    clock.time = QTime(0, 0, 0, 5);
    ASSERT_TRUE(log.offer({"1.235", "DC", "V", "AUTO", 1235}).ok());

    std::vector<LogRecord> logged = allRecords(table);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].moment, "2026-12-12T23:59:59.875+01:00");
    EXPECT_EQ(logged[0].time, QTime(23, 59, 59));
    EXPECT_EQ(logged[1].moment, "2026-12-13T00:00:00.005+01:00");

    dialogs.answers = {path("saved.db")};
    ASSERT_TRUE(LogFiles(table, dialogs, boxes).saveAs());
    {
        Database saved;
        ASSERT_TRUE(saved.open(path("saved.db"), false).ok());
        Statement moments;
        ASSERT_TRUE(moments.prepare(saved, R"(SELECT "logged_at" FROM log ORDER BY "Not")").ok());
        ASSERT_TRUE(moments.step());
        EXPECT_EQ(moments.text(0), "2026-12-12T23:59:59.875+01:00");
    }

    LogTable reopened;
    ASSERT_TRUE(reopened.open(path("saved.db")).ok());
    const std::vector<LogRecord> back = allRecords(reopened);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].moment, logged[1].moment);
    EXPECT_EQ(back[1].time, QTime(0, 0, 0));
}

// A table saved before records carried their moment opens, its moments unknown, and takes new
// readings with theirs; saved again, both kinds keep what they have.
TEST_F(MomentTest, TableWithoutMomentsOpensAsBefore)
{
    execOn(path("old.db"), (QByteArray(kTableBeforeMoments) + "INSERT INTO log VALUES (1, '10:00:00', '1.000', 1000, 'DC', 'V', 'AUTO', 1);").constData());
    ASSERT_TRUE(table.open(path("old.db")).ok());
    ASSERT_TRUE(table.append(record(2, "2.000")).ok());
    ASSERT_TRUE(table.saveAsTable(path("again.db")).ok());
    table.close();
    for (const char *file : {"old.db", "again.db"}) {
        LogTable opened;
        ASSERT_TRUE(opened.open(path(file)).ok()) << file;
        const std::vector<LogRecord> records = allRecords(opened);
        ASSERT_EQ(records.size(), file == std::string("old.db") ? 1u : 2u) << file;
        EXPECT_TRUE(records[0].moment.isEmpty()) << file;
        EXPECT_EQ(records[0].time, QTime(10, 0, 0)) << file;
        if (records.size() == 2) {
            EXPECT_EQ(records[1].moment, record(2, "").moment);
        }
    }
}

// A file holding in "logged_at" what the log never writes there is refused with the reason, as any
// other field; unknown moments (NULL, empty) open.
TEST_F(MomentTest, FieldHoldingNoMomentIsRefused)
{
    const struct {
        const char *value;
        const char *reason;
    } cases[] = {
        {"NULL", nullptr},
        {"''", nullptr},
        {"'2026-12-12T19:00:00.250+01:00'", nullptr},
        {"'2026-12-12T19:00:00.250+01:00 and more'",
         R"(its field "logged_at" holds "2026-12-12T19:00:00.…" (38 bytes), longer than any reading gives there (at most 29))"},
        {"'2026-12-12T19:00:00+01:00'", R"(its field "logged_at" holds "2026-12-12T19:00:00+…", which is no moment)"},
        {"'2026-13-12T19:00:00.250+01:00'", R"(its field "logged_at" holds "2026-13-12T19:00:00.…", which is no moment)"},
        {"1765562400250", R"(its field "logged_at" holds "1765562400250", which is no moment)"},
        {"x'00'", "its field \"logged_at\" holds \"\uFFFD\", with a control character no reading gives"},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString file = path("moment") + QString::number(++n) + ".db";
        const std::string sql = logTableSql() + "; INSERT INTO log VALUES (1, '10:00:00', '1', 1, 'DC', 'V', 'AUTO', "
                                + c.value + ", 1)";
        execOn(file, sql.c_str());
        const Status s = table.open(file);
        if (!c.reason) {
            EXPECT_TRUE(s.ok()) << c.value << ": " << s.error.toStdString();
            continue;
        }
        EXPECT_TRUE(s.error.startsWith("Cannot open " + file + ": " + QString::fromUtf8(c.reason)))
            << c.value << ": " << s.error.toStdString();
    }
}

} // namespace
} // namespace kx::log::testing
