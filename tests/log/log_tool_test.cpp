// SPDX-License-Identifier: GPL-3.0-or-later
// kx52b-log on saved logs: what `info` tells, `export` writing the window's own bytes, and every
// file the window refuses refused with the window's reason, status 2 and one line.
#include "log_fakes.h"

#include "log/log_files.h"

namespace kx::log::testing {
namespace {

// Runs the built kx52b-log program, whose path comes from KX52B_LOG_TOOL, and captures its exit
// status, standard output and standard error.
ProgramRun logTool(const QStringList &arguments)
{
    return runProgram(QStringLiteral(KX52B_LOG_TOOL), arguments);
}

// A saved log of a record from before moments were kept and two logged since, one in kilo-ohms.
struct LogToolTest : LogFixture {
    // old.db holds one record in the older table layout, with no moment kept. The table opens it,
    // appends two records and saves all three to bench.db while old.db stays open and held.
    void SetUp() override
    {
        execOn(path("old.db"), (QByteArray(kTableBeforeMoments) + "INSERT INTO log VALUES (1, '23:59:58', '1.000', 1000, 'DC', 'V', 'AUTO', 1);").constData());
        ASSERT_TRUE(table.open(path("old.db")).ok());
        ASSERT_TRUE(table.append(record(2, "01.00", "DC", "mA")).ok());
        // The unit stored as "k*" is the one info is expected to report as kΩ.
        ASSERT_TRUE(table.append(record(3, "39.99", "", "k*", "MANU")).ok());
        ASSERT_TRUE(table.saveAsTable(path("bench.db")).ok());
    }
    // Drives the window's Save with a fake file dialog answering path(name), then returns what was
    // written. The name's suffix picks the format, .csv for CSV and .txt for the tab-separated
    // form.
    QByteArray windowExport(const char *name)
    {
        FakeBoxes boxes;
        FakeDialogs dialogs;
        dialogs.answers = {path(name)};
        EXPECT_TRUE(LogFiles(table, dialogs, boxes).saveAs());
        return fileBytes(path(name));
    }
};

TEST_F(LogToolTest, InfoTellsRecordsMomentsAndUnits)
{
    // The old record has only a time, so info reports its date and offset as unknown. The last
    // record has a full moment, and units are listed once each.
    const ProgramRun run = logTool({QStringLiteral("info"), path("bench.db")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "records: 3\n"
                                     "first: 23:59:58 (date and offset unknown)\n"
                                     "last: 2026-12-12T09:30:03.250+01:00\n"
                                     "units: V, mA, kΩ\n");
    EXPECT_TRUE(run.err.isEmpty());
}

// Standard output, or the file of -o, holds exactly what "Save" writes under such a name.
TEST_F(LogToolTest, ExportWritesWhatTheWindowWrites)
{
    // The window's .txt export is compared byte for byte with the tool's tsv format.
    const QByteArray csv = windowExport("window.csv"), tsv = windowExport("window.txt");
    ASSERT_FALSE(csv.isEmpty());
    const ProgramRun toOut = logTool({QStringLiteral("export"), path("bench.db"), QStringLiteral("--format"), QStringLiteral("csv")});
    EXPECT_EQ(toOut.status, 0) << toOut.err.toStdString();
    EXPECT_EQ(toOut.out.toStdString(), csv.toStdString());
    const ProgramRun toFile = logTool({QStringLiteral("export"), path("bench.db"), QStringLiteral("-o"), path("tool.tsv"),
                                QStringLiteral("--format"), QStringLiteral("tsv")});
    EXPECT_EQ(toFile.status, 0) << toFile.err.toStdString();
    // With -o, everything goes to the file and nothing to standard output.
    EXPECT_TRUE(toFile.out.isEmpty());
    EXPECT_EQ(fileBytes(path("tool.tsv")), tsv);
}

// What the window would not open is refused for the same reason; nothing is written.
TEST_F(LogToolTest, RefusesWhatTheWindowRefusesWithItsReason)
{
    {
        // A text file with a .db name, not a database.
        QFile notes(path("notes.db"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("No\tTime\r\n1\t10:00:00\r\nsome more text to fill a page header of the engine ....\r\n");
    }
    execOn(path("long-value.db"), (logTableSql() + R"(; INSERT INTO log VALUES (1, '10:00:00', '-12.34567', 1, 'DC', 'V', '', NULL, 1))").c_str());
    execOn(path("bad-moment.db"), (logTableSql() + R"(; INSERT INTO log VALUES (1, '10:00:00', '1', 1, 'DC', 'V', '', 'yesterday', 1))").c_str());
    execOn(path("trigger.db"), (logTableSql() + R"(; CREATE TABLE seen (x);
        CREATE TRIGGER spy AFTER INSERT ON log BEGIN INSERT INTO seen VALUES (new."no"); END;)").c_str());
    LogTable holding;
    // held.db is opened and kept by another LogTable, so opening it fails because it is in use.
    ASSERT_TRUE(holding.openStartup(path("held.db")).ok());
    // missing.db is never created. For each file, the window's own refusal is taken first as the
    // reason the tool must repeat exactly.
    for (const char *name : {"missing.db", "notes.db", "long-value.db", "bad-moment.db", "trigger.db", "held.db"}) {
        const Status window = LogTable().open(path(name));
        ASSERT_FALSE(window.ok()) << name;
        for (const QStringList &command :
             {QStringList{QStringLiteral("info"), path(name)},
              QStringList{QStringLiteral("export"), path(name), QStringLiteral("--format"), QStringLiteral("csv"),
                          QStringLiteral("-o"), path("out.csv")}}) {
            const ProgramRun run = logTool(command);
            EXPECT_EQ(run.status, 2) << name;
            // Standard error is exactly "kx52b-log: ", the window's reason and one newline.
            EXPECT_EQ(run.err.toStdString(), ("kx52b-log: " + window.error + "\n").toStdString()) << name;
            EXPECT_TRUE(run.out.isEmpty()) << name;
            // out.csv must not exist after any refused run, including an export that named it.
            EXPECT_FALSE(QFile::exists(path("out.csv"))) << name;
        }
    }
}

// The log's table stays held against other programs, whatever the window did with it: saved
// elsewhere, exported, saved onto itself, opened anew.
TEST_F(LogToolTest, TheOpenTableStaysHeldThroughSavesAndExports)
{
    // The table moves from old.db to bench.db, and each step that follows must leave bench.db
    // held.
    const QString held = path("bench.db");
    ASSERT_TRUE(table.open(held).ok());
    ASSERT_TRUE(table.append(record(4, "1.234")).ok());
    const struct {
        const char *did;
        std::function<Status()> work;
    } steps[] = {
        {"opened", [] { return Status{}; }},
        {"saved elsewhere", [&] { return table.saveAsTable(path("elsewhere.db")); }},
        {"exported", [&] { return saveLogAsText(table, path("elsewhere.txt")); }},
        {"exported as CSV", [&] { return saveLogAsText(table, path("elsewhere.csv")); }},
        {"saved onto itself", [&] { return table.saveAsTable(held); }},
        {"opened again", [&] { return table.open(held); }},
    };
    for (const auto &step : steps) {
        const Status s = step.work();
        ASSERT_TRUE(s.ok()) << step.did << ": " << s.error.toStdString();
        // The tool opens the held file as a separate program and must be refused as "in use" after
        // every step.
        const ProgramRun run = logTool({QStringLiteral("info"), held});
        EXPECT_EQ(run.status, 2) << step.did;
        EXPECT_NE(run.err.indexOf("in use by another program"), -1) << step.did << ": " << run.err.toStdString();
    }
}

// Each bad command line exits with status 2 and a single stderr line starting with "kx52b-log: ",
// while --help exits 0.
TEST_F(LogToolTest, WrongCommandLinesSayWhyInOneLine)
{
    const QString bench = path("bench.db");
    // old.db has been held by the fixture's table since SetUp, so exporting onto it must be
    // refused.
    const QStringList cases[] = {
        {},
        {QStringLiteral("show"), bench},
        {QStringLiteral("export"), bench},
        {QStringLiteral("export"), bench, QStringLiteral("--format"), QStringLiteral("xls")},
        {QStringLiteral("export"), bench, QStringLiteral("--format")},
        {QStringLiteral("info"), bench, QStringLiteral("-o"), path("x")},
        // A log table in use is never overwritten.
        {QStringLiteral("export"), bench, QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("-o"), path("old.db")},
    };
    for (const QStringList &c : cases) {
        const ProgramRun run = logTool(c);
        EXPECT_EQ(run.status, 2) << c.join(u' ').toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith("kx52b-log: ")) << run.err.toStdString();
    }
    EXPECT_EQ(logTool({QStringLiteral("--help")}).status, 0);
}

} // namespace
} // namespace kx::log::testing
