// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_fakes.h"

#include "log/log_files.h"

#include <QDir>

#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace kx::log::testing {
namespace {

// What tells a file was written: size, time and inode, read without opening it (a pipe would block,
// and a file of 10 GB is not read whole).
std::tuple<std::int64_t, std::int64_t, std::int64_t, ino_t> stamp(const QString &path)
{
    struct stat st {};
    // A path stat cannot see gives the same empty tuple before and after, so missing.db still
    // passes the unchanged check.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // The nanoseconds catch a write within the same second, and the inode catches a file replaced
    // under the same name.
    return {st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ino};
}

struct HostileFilesTest : LogFixture {
    // A saved log of `records` records at `name`.
    QString savedLog(const char *name, int records)
    {
        // A separate LogTable builds the saved log, so the fixture's open table is left alone.
        LogTable maker;
        EXPECT_TRUE(maker.openStartup(path(name)).ok());
        for (int i = 1; i <= records; ++i)
            EXPECT_TRUE(maker.append(record(i, "12.345")).ok());
        EXPECT_TRUE(maker.saveAsTable(path(name)).ok());
        maker.close();
        return path(name);
    }
    void writeBytes(const char *name, const QByteArray &bytes)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    FakeDialogs dialogs;
    FakeBoxes boxes;
    LogFiles files{table, dialogs, boxes};
};

TEST_F(HostileFilesTest, RejectedWithAReasonAndTheOpenLogStays)
{
    const QByteArray good = fileBytes(savedLog("good.db", 3000));
    // The log is large enough that the cut at a third and the 2048 bytes overwritten at the middle
    // land inside the file.
    ASSERT_GT(good.size(), 40000);
    // Text under an upper-case .DB name, which the database engine itself must reject.
    writeBytes("notes.DB", "No\tTime\r\n1\t10:00:00\r\nsome more text to fill a page header of the engine ....\r\n");
    writeBytes("truncated.db", good.left(good.size() / 3));
    QByteArray corrupt = good;
    corrupt.replace(good.size() / 2, 2048, QByteArray(2048, '\x5a'));
    writeBytes("corrupt.db", corrupt);
    // The database has a table, but none named log.
    execOn(path("other.db"), "CREATE TABLE readings (x INTEGER)");
    // A log table lacking the Nval field.
    execOn(path("fields.db"), R"(CREATE TABLE log ("no" INTEGER, "time" TEXT, "value" TEXT, "DC/AC" TEXT,
        "unit" TEXT, "Auto" TEXT, "Not" INTEGER PRIMARY KEY))");
    // A trigger on log would run code of the file's own on every insert.
    execOn(path("trigger.db"), (QByteArray(kTableBeforeMoments) + R"(CREATE TABLE seen (x);
        CREATE TRIGGER spy AFTER INSERT ON log BEGIN INSERT INTO seen VALUES (new."no"); END;)").constData());
    // A log that is a view yielding a gigabyte per row must be turned away by its schema, before
    // anything is read through it.
    execOn(path("view.db"), R"(CREATE TABLE readings ("no" INTEGER, "time" TEXT, "value" TEXT, "Nval" REAL,
        "DC/AC" TEXT, "unit" TEXT, "Auto" TEXT, "Not" INTEGER PRIMARY KEY);
        CREATE VIEW log AS SELECT *, randomblob(1000000000) AS x FROM readings;)");
    execOn(path("virtual.db"), R"(CREATE VIRTUAL TABLE log USING fts5("no", "time", "value", "Nval", "DC/AC",
        "unit", "Auto", "Not"))");
    // The generated value field would produce 900 MB each time it is read.
    execOn(path("computed.db"), R"(CREATE TABLE log ("no" INTEGER, "time" TEXT, "Nval" REAL, "DC/AC" TEXT,
        "unit" TEXT, "Auto" TEXT, "Not" INTEGER PRIMARY KEY, "value" TEXT AS (zeroblob(900000000))))");
    execOn(path("rowless.db"), (QByteArray(kTableBeforeMoments).chopped(1) + " WITHOUT ROWID;").constData());
    execOn(path("rowid-field.db"), R"(CREATE TABLE log ("no" INTEGER, "time" TEXT, "value" TEXT, "Nval" REAL,
        "DC/AC" TEXT, "unit" TEXT, "Auto" TEXT, "RowId" INTEGER))");
    ASSERT_TRUE(QFile::copy(path("good.db"), path("huge.db")));
    // truncate extends the copy to 10 GiB, which the size check must catch; stamp reads it without
    // reading the data.
    ASSERT_EQ(::truncate(QFile::encodeName(path("huge.db")).constData(), std::int64_t(10) << 30), 0);
    // Opening a pipe for reading would block, which is why stamp only uses stat.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.db")).constData(), 0600), 0);
    // Logs whose second record holds what no reading gives.
    const auto logWith = [&](const char *name, const char *second) {
        // The first record is an ordinary reading; the second takes the given fields, with row
        // number 2.
        execOn(path(name), (QByteArray(kTableBeforeMoments) + "INSERT INTO log VALUES (1, '10:00:00', '1.234', 1234, 'DC', 'V', 'AUTO', 1), ("
                            + second + ", 2);")
                               .constData());
    };
    logWith("long-value.db", "2, '10:00:01', '-12.34567', 1, 'DC', 'V', 'AUTO'");
    logWith("long-unit.db", "2, '10:00:01', '1', 1, 'DC', 'kRPMs', 'AUTO'");
    logWith("huge-value.db", "2, '10:00:01', CAST(zeroblob(1000000) AS TEXT), 1, 'DC', 'V', 'AUTO'");
    logWith("nul-value.db", "2, '10:00:01', CAST(x'3100313233343536' AS TEXT), 1, 'DC', 'V', 'AUTO'");
    logWith("tab-value.db", "2, '10:00:01', '1' || char(9) || '2', 1, 'DC', 'V', 'AUTO'");
    logWith("newline-time.db", "2, '10:00' || char(10) || '01', '1', 1, 'DC', 'V', 'AUTO'");
    logWith("text-no.db", "'x', '10:00:01', '1', 1, 'DC', 'V', 'AUTO'");
    logWith("last-no.db", "2147483647, '10:00:01', '1', 1, 'DC', 'V', 'AUTO'");
    const QString held = savedLog("held.db", 2);
    // Another LogTable keeps held.db open for the whole test, so the open must find it in use.
    LogTable otherProgram;
    ASSERT_TRUE(otherProgram.open(held).ok());

    const struct {
        const char *file;
        const char *reason;
    } cases[] = {
        {"missing.db", "No such file or directory"},
        {"notes.DB", "file is not a database"},
        {"truncated.db", "database disk image is malformed"},
        {"corrupt.db", "it is damaged ("},
        {"other.db", "it holds no table \"log\""},
        {"fields.db", "no such column: Nval"},
        {"trigger.db", "it holds triggers or views, which no log table has"},
        {"view.db", "it holds triggers or views, which no log table has"},
        {"virtual.db", "its table \"log\" is a virtual table"},
        {"computed.db", "its table \"log\" has computed fields"},
        {"rowless.db", "its table \"log\" has no row numbers (WITHOUT ROWID), as every log table has"},
        {"rowid-field.db", "its table \"log\" has a field named rowid, oid or _rowid_, which no log table has"},
        {"huge.db", "at 10.0 GB it is larger than any log (at most 2 GB)"},
        {"pipe.db", "it is not a regular file"},
        {"held.db", "the log table is in use by another program"},
        {"long-value.db", "its field \"value\" holds \"-12.34567\" (9 bytes), longer than any reading gives there (at most 7)"},
        {"long-unit.db", "its field \"unit\" holds \"kRPMs\" (5 bytes), longer than any reading gives there (at most 4)"},
        {"huge-value.db", "it holds a field of more than 64 KB, longer than any reading gives"},
        {"nul-value.db", "its field \"value\" holds \"1\uFFFD123456\" (8 bytes)"},
        {"tab-value.db", "its field \"value\" holds \"1\uFFFD2\", with a control character no reading gives"},
        {"newline-time.db", "its field \"time\" holds \"10:00\uFFFD01\", with a control character no reading gives"},
        {"text-no.db", "its field \"no\" holds \"x\", which is no record number"},
        {"last-no.db", "its field \"no\" holds 2147483647, beyond the numbers a log can go on from (at most 2137483647)"},
    };
    // The log open now: a saved log with records of its own and two logged since, unsaved.
    ASSERT_TRUE(table.open(path("good.db")).ok());
    // Records 3001 and 3002 are logged but unsaved, so a rejected file must leave 3002 records and
    // the unsaved mark.
    appendRecords(2, 3001);
    // A rejected open must neither add nor remove files in the state folder.
    const QStringList stateFiles = QDir(dir.filePath("state/kx52b")).entryList(QDir::Files);
    std::vector<LogRecord> shown;
    ASSERT_TRUE(table.read(2990, 20, shown).ok());
    // Any question about the unsaved records is answered with Discard, so each open goes on to the
    // file itself.
    boxes.answer = MessageBoxes::Answer::Discard;
    for (const auto &c : cases) {
        const auto before = stamp(path(c.file));
        dialogs.answers = {path(c.file)};
        files.openOldFile();
        // The reason in full, or how it begins where the engine words it.
        EXPECT_TRUE(boxes.errors.value(0).startsWith("Cannot open " + path(c.file) + ": " + c.reason))
            << boxes.errors.value(0).toStdString();
        boxes.errors.clear();
        // The rejected file must not have been written.
        EXPECT_EQ(stamp(path(c.file)), before) << c.file;
        // The open log keeps its path, its count, its unsaved mark and its last record.
        EXPECT_EQ(table.path(), path("good.db")) << c.file;
        EXPECT_EQ(table.count(), 3002) << c.file;
        EXPECT_TRUE(table.hasUnsavedRecords()) << c.file;
        std::vector<LogRecord> now;
        ASSERT_TRUE(table.read(2990, 20, now).ok());
        ASSERT_EQ(now.size(), shown.size());
        EXPECT_EQ(now.back().no, 3002) << c.file;
        EXPECT_EQ(QDir(dir.filePath("state/kx52b")).entryList(QDir::Files), stateFiles) << c.file;
    }
    // Nor is such a file taken as the start-up table.
    EXPECT_TRUE(LogTable().openStartup(path("huge-value.db")).error.endsWith("longer than any reading gives"));
    // The log goes on as before, and a good file still opens.
    appendRecords(1, 3003);
    // After the rejections, appending still numbers on from 3003.
    EXPECT_EQ(table.count(), 3003);
    dialogs.answers = {path("good.db")};
    files.openOldFile();
    EXPECT_TRUE(boxes.errors.isEmpty());
    // The good file replaces the log with its own 3000 saved records.
    EXPECT_EQ(table.count(), 3000);
}

} // namespace
} // namespace kx::log::testing
