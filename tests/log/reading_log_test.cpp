// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_fakes.h"

namespace kx::log::testing {
namespace {

// One step of a session: a reading "display coupling unit mode" ('_' for an empty text) or a
// timer tick "tick".
std::vector<QString> logged(ReadingLog &log, const LogTable &table, const std::vector<const char *> &steps)
{
    // Each step is either a timer tick or a reading with four space-separated fields.
    for (const char *step : steps) {
        const QString text = QString::fromLatin1(step);
        if (text == u"tick") {
            log.tick();
            continue;
        }
        QStringList f = text.split(u' ');
        for (QString &field : f)
            field.replace(u"_"_qs, QString());
        // Each reading has a numeric value of 1.0. The step must have four fields, or at(3) fails.
        EXPECT_TRUE(log.offer({f.at(0), f.at(1), f.at(2), f.at(3), 1.0f}).ok());
    }
    std::vector<QString> out;
    // The table is read back with empty fields written as '_' again, so the rows compare directly
    // with the case's expected strings.
    EXPECT_TRUE(table.forEach([&](const LogRecord &r) {
        QStringList f{r.value, r.coupling, r.unit, r.rangeMode};
        for (QString &field : f)
            field = field.isEmpty() ? u"_"_qs : field;
        out.push_back(f.join(u' '));
    }).ok());
    return out;
}

struct ReadingLogTest : LogFixture {
    FakeClock clock;
    FakeBoxes boxes;
    ReadingLog log{table, clock, boxes};
};

TEST_F(ReadingLogTest, OfferingRules)
{
    // Each case sets the filters, the interval and the limit, then runs its steps. For example,
    // with sampling every 3 ticks: three ticks let "1" through. "2" follows at once and is
    // dropped. After two ticks "3" is dropped, and after one more tick "4" is logged. The next "4"
    // has no tick and is dropped. After four ticks "4" is logged again, because repeat is off.
    const struct {
        const char *name;
        bool repeat;
        bool sampling;
        const char *interval;
        std::int32_t limit;
        std::vector<const char *> steps;
        std::vector<QString> expected;
    } cases[] = {
        {"a steady reading once, every change once", true, false, "10", 10000,
         {"1.234 DC V AUTO", "1.234 DC V AUTO", "1.235 DC V AUTO", "1.235 DC mV AUTO", "1.235 AC mV AUTO",
          "1.235 AC mV MANU", "1.235 AC mV MANU"},
         {"1.234 DC V AUTO", "1.235 DC V AUTO", "1.235 DC mV AUTO", "1.235 AC mV AUTO", "1.235 AC mV MANU"}},
        {"repeat off logs every reading", false, false, "10", 10000,
         {"5 DC V AUTO", "5 DC V AUTO", "5 DC V AUTO"}, {"5 DC V AUTO", "5 DC V AUTO", "5 DC V AUTO"}},
        {"sampling waits for the interval's ticks", false, true, "3", 10000,
         {"tick", "tick", "tick", "1 DC V _", "2 DC V _", "tick", "tick", "3 DC V _", "tick", "4 DC V _",
          "4 DC V _", "tick", "tick", "tick", "tick", "4 DC V _"},
         {"1 DC V _", "4 DC V _", "4 DC V _"}},
        {"sampling with the repeat filter", true, true, "1", 10000,
         {"tick", "1 _ * _", "tick", "1 _ * _", "tick", "2 _ k* _"}, {"1 _ * _", "2 _ k* _"}},
        {"an empty interval counts as 0", false, true, "", 10000, {"1 DC V _", "2 DC V _"}, {"1 DC V _", "2 DC V _"}},
        {"a lone minus counts as 0", false, true, "-", 10000, {"1 DC V _", "2 DC V _"}, {"1 DC V _", "2 DC V _"}},
        {"a lone plus counts as 0", false, true, "+", 10000, {"1 DC V _", "2 DC V _"}, {"1 DC V _", "2 DC V _"}},
        {"a limit of 3 keeps 3", true, false, "10", 3,
         {"1 DC V _", "2 DC V _", "3 DC V _", "4 DC V _", "5 DC V _"}, {"1 DC V _", "2 DC V _", "3 DC V _"}},
    };
    for (const auto &c : cases) {
        LogTable fresh;
        // The first twelve characters of every case name differ, so each case gets a fresh
        // database file of its own.
        ASSERT_TRUE(fresh.openStartup(dir.filePath(QString::fromLatin1(c.name).left(12) + ".db")).ok());
        ReadingLog session(fresh, clock, boxes);
        session.setRepeatFilter(c.repeat);
        session.setSampling(c.sampling);
        ASSERT_TRUE(session.setIntervalText(QString::fromLatin1(c.interval)).ok());
        session.setMaxRecords(c.limit);
        // The case name is printed with any failure, so it shows which row broke.
        EXPECT_EQ(logged(session, fresh, c.steps), c.expected) << c.name;
    }
}

TEST_F(ReadingLogTest, RecordsCarryNumberTimeAndCounts)
{
    // With the repeat filter off, both readings are logged whatever their text.
    log.setRepeatFilter(false);
    clock.time = QTime(23, 59, 58);
    // The stored number `nval` is the float passed in (-12), not a value parsed from the text
    // "-0.012".
    ASSERT_TRUE(log.offer({"-0.012", "DC", "mV", "MANU", -12.0f}).ok());
    ASSERT_TRUE(log.offer({"0L", "", "M*", "AUTO", 0.0f}).ok());
    std::vector<LogRecord> rows;
    ASSERT_TRUE(table.read(0, 2, rows).ok());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].no, 1);
    EXPECT_EQ(rows[1].no, 2);
    EXPECT_EQ(rows[0].time, QTime(23, 59, 58));
    EXPECT_DOUBLE_EQ(rows[0].nval, -12.0);
    EXPECT_EQ(rows[1].value, "0L");
    EXPECT_EQ(rows[1].coupling, "");
    // recordNo is the number the next record will get: 3 after records 1 and 2.
    EXPECT_EQ(log.recordNo(), 3);
    EXPECT_EQ(log.recordCount(), 2);
    // The last logged text joins value, coupling, unit and range mode with no separator: "0L" + ""
    // + "M*" + "AUTO".
    EXPECT_EQ(log.lastLoggedText(), "0LM*AUTO");
}

TEST_F(ReadingLogTest, EmptyingSaysSoAndRestartsTheNumbering)
{
    ASSERT_TRUE(log.empty().ok());
    EXPECT_EQ(boxes.shown, QStringList{" Record deleted "});
    ASSERT_TRUE(log.offer({"1", "DC", "V", "", 1}).ok());
    ASSERT_TRUE(log.offer({"2", "DC", "V", "", 2}).ok());
    ASSERT_TRUE(log.empty().ok());
    EXPECT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(log.recordCount(), 0);
    // The repeat filter still remembers the last reading.
    ASSERT_TRUE(log.offer({"2", "DC", "V", "", 2}).ok());
    // Because the filter still holds "2 DC V", this offer is dropped. The next reading is logged
    // as number 1, since emptying restarts the numbering.
    EXPECT_EQ(table.count(), 0);
    ASSERT_TRUE(log.offer({"3", "DC", "V", "", 3}).ok());
    std::vector<LogRecord> rows;
    ASSERT_TRUE(table.read(0, 1, rows).ok());
    EXPECT_EQ(rows.at(0).no, 1);
}

TEST_F(ReadingLogTest, IntervalTextThatDoesNotConvert)
{
    log.setSampling(true);
    ASSERT_TRUE(log.setIntervalText("2").ok());
    EXPECT_EQ(log.sampleTicks(), 2);
    // The three texts fail for different reasons: out of integer range, an inner space, and no
    // digits. Each gets its own message, and sampleTicks stays at 2.
    for (const char *bad : {"99999999999", "1 2", "x"}) {
        EXPECT_EQ(log.setIntervalText(QString::fromLatin1(bad)).error,
                  QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(bad)));
        EXPECT_EQ(log.sampleTicks(), 2);
    }
    // Two ticks meet the interval of 2, so the next offer is logged.
    log.tick();
    log.tick();
    // Logging goes on with the last interval that converted.
    ASSERT_TRUE(log.offer({"1", "DC", "V", "", 1}).ok());
    EXPECT_EQ(table.count(), 1);
    EXPECT_EQ(log.sampleTicks(), 2);
}

TEST_F(ReadingLogTest, ClosedLogLogsNothing)
{
    table.close();
    // The offer still reports success on a closed table, but nothing moves: the next number stays
    // 1 and nothing counts as logged.
    ASSERT_TRUE(log.offer({"1", "DC", "V", "", 1}).ok());
    EXPECT_EQ(log.recordNo(), 1);
    EXPECT_EQ(log.recordCount(), 0);
    EXPECT_EQ(log.lastLoggedText(), "");
}

// The limit counts the records of the log that is open, and new records are numbered after its
// last one: a log opened after the limit stopped logging takes readings again, numbered on.
TEST_F(ReadingLogTest, CountAndNumbersFollowTheLogThatIsOpen)
{
    ASSERT_TRUE(LogTable().openStartup(path("saved.db")).ok());
    // saved.db already holds records numbered 7 to 9, which test what happens when it is opened
    // later.
    execOn(path("saved.db"), R"(INSERT INTO log VALUES (7, '10:00:00', '1', 1, 'DC', 'V', '', NULL, 1),
        (8, '10:00:01', '2', 2, 'DC', 'V', '', NULL, 2), (9, '10:00:02', '3', 3, 'DC', 'V', '', NULL, 3))");
    log.setRepeatFilter(false);
    log.setMaxRecords(5);
    const auto offer = [&](int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(log.offer({"1", "DC", "V", "", 1}).ok());
    };
    // Seven readings are offered under a limit of 5, so only five are logged.
    offer(7);
    EXPECT_EQ(table.count(), 5);

    ASSERT_TRUE(table.open(path("saved.db")).ok());
    EXPECT_EQ(log.recordCount(), 3);
    // After opening saved.db, the count is its 3 rows and the next number is its last number plus
    // one: 9 + 1 = 10.
    EXPECT_EQ(log.recordNo(), 10);
    // Only two more fit under the limit of 5, so they get numbers 10 and 11 and the third is
    // dropped.
    offer(3);
    std::vector<std::int32_t> numbers;
    ASSERT_TRUE(table.forEach([&](const LogRecord &r) { numbers.push_back(r.no); }).ok());
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{7, 8, 9, 10, 11}));
    EXPECT_EQ(log.recordCount(), 5);
}

TEST_F(ReadingLogTest, NumberingContinuesIntoAnOpenedFile)
{
    log.setRepeatFilter(false);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(log.offer({"1", "DC", "V", "", 1}).ok());
    ASSERT_TRUE(table.saveAsTable(path("a.db")).ok());
    // The saved copy holds records 1 to 3, so the next record opened onto it is numbered 4.
    ASSERT_TRUE(table.open(path("a.db")).ok());
    log.setMaxRecords(kSizeLimits[0].records);
    ASSERT_TRUE(log.offer({"1", "DC", "V", "", 1}).ok());
    std::vector<LogRecord> rows;
    ASSERT_TRUE(table.read(0, 10, rows).ok());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.back().no, 4);
    // A limit below what is logged stops logging at once.
    log.setMaxRecords(2);
    ASSERT_TRUE(log.offer({"1", "DC", "V", "", 1}).ok());
    EXPECT_EQ(table.count(), 4);
}

} // namespace
} // namespace kx::log::testing
