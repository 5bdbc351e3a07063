// SPDX-License-Identifier: GPL-3.0-or-later
// Saving, exporting, opening and reporting as long work on a worker thread: what is saved is the log
// as it stood when the save began, readings logged meanwhile stay unsaved or go on into an opened
// file, Cancel leaves the target as it was, and what would change the log waits for the work.
#include "log_fakes.h"

#include "log/log_files.h"
#include "log/log_print.h"
#include "log/long_work.h"
#include "log/work_progress_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace kx::log::testing {
namespace {

constexpr int kLargeLog = 100000;

QString waitFor(const char *work)
{
    return QStringLiteral("Not now: the log is being %1. Try again when that is done.").arg(QLatin1String(work));
}

struct LongWorkTest : LogFixture {
    // Saves or exports through the "saveas" command to `name`; true when something was saved.
    bool saveAs(const char *name)
    {
        dialogs.answers.push_back(path(name));
        return files.saveAs();
    }
    std::vector<std::int32_t> numbers(const QString &file)
    {
        LogTable saved;
        std::vector<std::int32_t> nos;
        EXPECT_TRUE(saved.open(file).ok());
        EXPECT_TRUE(saved.forEach([&](const LogRecord &r) { nos.push_back(r.no); }).ok());
        return nos;
    }
    // A log of `kLargeLog` records in its file and two more logged, which cancelled work stops
    // part-way through.
    void openLargeLog()
    {
        makeSavedLog(path("large.db"), kLargeLog);
        ASSERT_TRUE(table.open(path("large.db")).ok());
        appendRecords(2, kLargeLog + 1);
    }
    struct Cancelled {
        const char *name;
        const char *target;
        std::function<void()> act;
    };
    // Each act starts its work, which is cancelled once under way, and so is any work after them:
    // the target keeps what was there, the records stay unsaved, nothing is said and nothing is
    // left beside the target.
    void expectCancelledWorkLeavesTargets(const std::vector<Cancelled> &cases)
    {
        const QByteArray before = "what was there before\n";
        watcher.whileRunning = [](WorkProgress &progress) {
            EXPECT_TRUE(waitForSomeDone(progress));
            progress.cancel();
        };
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        for (const Cancelled &c : cases) {
            QFile old(path(c.target));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write(before) == before.size());
            old.close();
            files << QString::fromLatin1(c.target);
            const int ends = watcher.ends;
            c.act();
            EXPECT_EQ(watcher.ends, ends + 1) << c.name;
            EXPECT_EQ(fileBytes(path(c.target)), before) << c.name;
            EXPECT_TRUE(table.hasUnsavedRecords()) << c.name;
        }
        EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(u'\n').toStdString();
        files.sort(Qt::CaseInsensitive);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), files);
    }
    static std::vector<std::int32_t> range(std::int32_t from, std::int32_t to)
    {
        std::vector<std::int32_t> v;
        for (std::int32_t i = from; i <= to; ++i)
            v.push_back(i);
        return v;
    }

    FakeDialogs dialogs;
    FakeBoxes boxes;
    FakeWatcher watcher;
    LogFiles files{table, dialogs, boxes, &watcher};
};

TEST_F(LongWorkTest, ASaveHoldsTheLogAsItStoodAndReadingsLoggedMeanwhileStayUnsaved)
{
    const LocaleScope c(QLocale::c());
    for (const char *target : {"during.db", "during.txt"}) {
        ASSERT_TRUE(table.clear().ok());
        appendRecords(5);
        watcher.whileRunning = [&](WorkProgress &) { appendRecords(3, 6); };
        ASSERT_TRUE(saveAs(target)) << target;
        watcher.whileRunning = nullptr;
        EXPECT_EQ(table.count(), 8) << target;
        if (QString::fromLatin1(target).endsWith(u".db")) {
            EXPECT_EQ(numbers(path(target)), range(1, 5));
        } else {
            EXPECT_EQ(fileBytes(path(target)).count('\n'), 1 + 5);
        }
        // The question before leaving counts them.
        EXPECT_TRUE(table.hasUnsavedRecords()) << target;
        boxes.questions = 0;
        EXPECT_FALSE(files.askBeforeDiscarding());
        EXPECT_EQ(boxes.questions, 1) << target;
        // Saved again with nothing logged meanwhile, nothing is left to ask about.
        ASSERT_TRUE(saveAs(target));
        EXPECT_FALSE(table.hasUnsavedRecords()) << target;
    }
    EXPECT_EQ(watcher.doing.first(), "Saving the log to " + path("during.db"));
    EXPECT_EQ(watcher.doing.at(2), "Exporting the log to " + path("during.txt"));
    EXPECT_EQ(watcher.ends, watcher.doing.size());
    EXPECT_TRUE(boxes.errors.isEmpty());
}

TEST_F(LongWorkTest, SavingOntoTheOpenFileKeepsWhatWasLoggedMeanwhile)
{
    appendRecords(3);
    ASSERT_TRUE(saveAs("a.db"));
    ASSERT_TRUE(table.open(path("a.db")).ok());
    appendRecords(2, 4);
    watcher.whileRunning = [&](WorkProgress &) { appendRecords(2, 6); };
    ASSERT_TRUE(saveAs("a.db"));
    EXPECT_TRUE(table.isOpenFile(path("a.db")));
    std::vector<std::int32_t> all;
    ASSERT_TRUE(table.forEach([&](const LogRecord &r) { all.push_back(r.no); }).ok());
    EXPECT_EQ(all, range(1, 7));
    EXPECT_TRUE(table.hasUnsavedRecords());
    // The log holds the new file, against other programs too.
    LogTable other;
    EXPECT_FALSE(other.open(path("a.db")).ok());
    table.close();
    EXPECT_EQ(numbers(path("a.db")), range(1, 5));
}

TEST_F(LongWorkTest, ReadingsLoggedWhileAFileOpensGoOnInIt)
{
    makeSavedLog(path("old.db"), 10);
    FakeClock clock;
    ReadingLog log(table, clock, boxes);
    const struct {
        const char *name;
        MessageBoxes::Answer answer;
        std::vector<std::int32_t> kept; // what "kept.txt" holds after the question's save
    } cases[] = {
        {"discarded", MessageBoxes::Answer::Discard, {}},
        {"saved first", MessageBoxes::Answer::Save, {1, 2, 3}},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(table.open(path("Kx52bdb.db")).ok());
        appendRecords(3);
        boxes.answer = c.answer;
        dialogs.answers = {path("old.db"), path("kept.db")};
        // One reading arrives during each piece of work: the question's save, then the open.
        std::int32_t next = 100;
        watcher.whileRunning = [&](WorkProgress &) { appendRecords(1, next++); };
        files.openOldFile();
        watcher.whileRunning = nullptr;
        EXPECT_TRUE(table.isOpenFile(path("old.db"))) << c.name;
        std::vector<std::int32_t> all;
        ASSERT_TRUE(table.forEach([&](const LogRecord &r) { all.push_back(r.no); }).ok());
        // Numbered on from the opened file's last record, whatever they were numbered before.
        EXPECT_EQ(all, range(1, 10 + (next - 100))) << c.name;
        EXPECT_EQ(log.recordNo(), std::int32_t(all.size()) + 1) << c.name;
        EXPECT_TRUE(table.hasUnsavedRecords()) << c.name;
        if (!c.kept.empty()) {
            EXPECT_EQ(numbers(path("kept.db")), c.kept) << c.name;
        }
    }
    EXPECT_TRUE(boxes.errors.isEmpty());
}

TEST_F(LongWorkTest, TheFileIsReadWholeAndAsItWasOpened)
{
    const LocaleScope c(QLocale::c());
    // A log another program keeps in write-ahead mode, five records still in the journal beside it.
    {
        Database writer;
        ASSERT_TRUE(writer.open(path("wal.db"), true).ok());
        ASSERT_TRUE(writer.exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;" + logTableSql()).ok());
        ASSERT_TRUE(writer.exec(R"(INSERT INTO log ("no", "time", "value", "Nval", "DC/AC", "unit", "Auto")
            VALUES (1, '10:00:01', '1', 1, 'DC', 'V', ''), (2, '10:00:02', '2', 2, 'DC', 'V', ''),
                   (3, '10:00:03', '3', 3, 'DC', 'V', ''), (4, '10:00:04', '4', 4, 'DC', 'V', ''),
                   (5, '10:00:05', '5', 5, 'DC', 'V', ''))")
                        .ok());
        for (const char *suffix : {"", "-wal"})
            ASSERT_TRUE(QFile::copy(path("wal.db") + QLatin1String(suffix), path("kept-wal.db") + QLatin1String(suffix)));
    }
    ASSERT_TRUE(table.open(path("kept-wal.db")).ok());
    ASSERT_EQ(table.count(), 5);
    ASSERT_TRUE(saveAs("from-wal.db"));
    EXPECT_EQ(numbers(path("from-wal.db")), range(1, 5));
    ASSERT_TRUE(saveAs("from-wal.txt"));
    EXPECT_EQ(fileBytes(path("from-wal.txt")).count('\n'), 1 + 5);

    // Another program's file renamed over the open one is not taken for the log's records.
    makeSavedLog(path("other.db"), 7);
    ASSERT_TRUE(QFile::remove(path("kept-wal.db")) && QFile::rename(path("other.db"), path("kept-wal.db")));
    for (const char *target : {"after.db", "after.txt"})
        EXPECT_FALSE(saveAs(target)) << target;
    const QString changed = "the log file " + path("kept-wal.db") + " was changed by another program while it was open";
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(boxes.errors[0].endsWith(changed)) << boxes.errors[0].toStdString();
    EXPECT_TRUE(boxes.shown.last().contains(changed)) << boxes.shown.last().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("after.db")));
    EXPECT_FALSE(QFileInfo::exists(path("after.txt")));
}

TEST_F(LongWorkTest, CancelLeavesTheTargetAndTheLogAsTheyWere)
{
    openLargeLog();
    expectCancelledWorkLeavesTargets({
        {"table save", "kept.db", [&] { saveAs("kept.db"); }},
        {"text export", "kept.txt", [&] { saveAs("kept.txt"); }},
    });

    // An open cancelled as well leaves the log that was open.
    makeSavedLog(path("other.db"), kLargeLog);
    boxes.answer = MessageBoxes::Answer::Discard;
    dialogs.answers = {path("other.db")};
    files.openOldFile();
    EXPECT_TRUE(table.isOpenFile(path("large.db")));
    EXPECT_EQ(table.count(), kLargeLog + 2);
    EXPECT_TRUE(table.hasUnsavedRecords());
    EXPECT_TRUE(boxes.errors.isEmpty());
}

TEST_F(LongWorkTest, AFileIsCheckedRecordByRecordAsTheWorkerCountsIt)
{
    // A large log whose last record holds what no reading gives: found in the pass that counts.
    makeSavedLog(path("bad-end.db"), kLargeLog);
    execOn(path("bad-end.db"), R"(UPDATE log SET "unit" = 'volts' WHERE "no" = (SELECT max("no") FROM log))");
    appendRecords(2);
    std::int64_t total = 0;
    watcher.whileRunning = [&](WorkProgress &progress) {
        EXPECT_TRUE(waitForSomeDone(progress));
        total = progress.total();
    };
    boxes.answer = MessageBoxes::Answer::Discard;
    dialogs.answers = {path("bad-end.db")};
    files.openOldFile();
    EXPECT_EQ(total, kLargeLog);
    EXPECT_EQ(watcher.doing, QStringList{"Opening " + path("bad-end.db")});
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_EQ(boxes.errors[0], "Cannot open " + path("bad-end.db") + ": its field \"unit\" holds \"volts\" (5 bytes), "
                                   "longer than any reading gives there (at most 4)");
    EXPECT_TRUE(table.isOpenFile(path("Kx52bdb.db")));
    EXPECT_EQ(table.count(), 2);
}

TEST_F(LongWorkTest, TheWorkerFollowsNoLinkOfItsOwnAndReadsNoValueLargerThanALogs)
{
    const LocaleScope c(QLocale::c());
    // A log opened through a link, in a folder reached through one, is saved and exported there:
    // the worker reads and writes the files by their real names.
    ASSERT_TRUE(QDir().mkpath(path("real")));
    ASSERT_TRUE(QFile::link(path("real"), path("via")));
    makeSavedLog(path("real/run.db"), 4);
    ASSERT_TRUE(QFile::link(path("via/run.db"), path("via/linked.db")));
    ASSERT_TRUE(table.open(path("via/linked.db")).ok());
    appendRecords(1, 5);
    for (const char *target : {"via/saved.db", "via/saved.txt"})
        ASSERT_TRUE(saveAs(target)) << target << ": " << boxes.errors.join(u'\n').toStdString();
    EXPECT_EQ(numbers(path("real/saved.db")), range(1, 5));
    EXPECT_EQ(fileBytes(path("real/saved.txt")).count('\n'), 1 + 5);
    EXPECT_TRUE(boxes.errors.isEmpty());

    // Its own connections refuse a link, and so does a file attached to them.
    Database reader, writer;
    EXPECT_FALSE(reader.openToRead(path("via/linked.db")).ok());
    EXPECT_FALSE(writer.openToWrite(path("via/linked.db")).ok());
    ASSERT_TRUE(writer.openToWrite(path("real/saved.db")).ok());
    EXPECT_FALSE(writer.attachToRead(path("via/linked.db"), "other").ok());
    ASSERT_TRUE(writer.attachToRead(path("real/run.db"), "other").ok());

    // Nor do they read or write a value larger than any log holds.
    execOn(path("real/large.db"), "CREATE TABLE t (x); INSERT INTO t VALUES (zeroblob(100000))");
    ASSERT_TRUE(reader.openToRead(path("real/large.db")).ok());
    Statement large;
    ASSERT_TRUE(large.prepare(reader, "SELECT x FROM t").ok());
    EXPECT_FALSE(large.step());
    EXPECT_EQ(sqlite3_errcode(reader.handle()), SQLITE_TOOBIG);
    EXPECT_FALSE(writer.exec("INSERT INTO main.log (\"value\") VALUES (zeroblob(100000))").ok());
    EXPECT_EQ(sqlite3_errcode(writer.handle()), SQLITE_TOOBIG);
}

// Painted on the worker: apart from `LongWorkTest`, which the thread sanitizer runs without Qt's
// painting (not built for it, it cannot be followed across threads).
using LongReportTest = LongWorkTest;

// The large log's report as a PDF file and printed to a file, through the print command.
std::vector<LongWorkTest::Cancelled> reportToFiles(LongWorkTest &t)
{
    return {
        {"report as PDF", "report.pdf",
         [&t] {
             t.boxes.choices = {"Save as PDF"};
             t.dialogs.answers = {t.path("report.pdf")};
             printLog(t.table, t.boxes, t.dialogs, &t.watcher, nullptr);
         }},
        {"report printed to a file", "printed.pdf",
         [&t] {
             t.boxes.choices = {"Print"};
             t.dialogs.printTo = t.path("printed.pdf");
             printLog(t.table, t.boxes, t.dialogs, &t.watcher, nullptr);
         }},
    };
}

TEST_F(LongReportTest, CancelLeavesTheReportFileAsItWas)
{
    openLargeLog();
    expectCancelledWorkLeavesTargets(reportToFiles(*this));
}

TEST_F(LongReportTest, AReportOfALogChangedUnderItIsSaidOnceAndNotMade)
{
    openLargeLog();
    // Another program's file renamed over the open one: its records are not the log's.
    makeSavedLog(path("other.db"), 7);
    ASSERT_TRUE(QFile::remove(path("large.db")) && QFile::rename(path("other.db"), path("large.db")));
    const QString changed = "the log file " + path("large.db") + " was changed by another program while it was open";
    std::vector<Cancelled> cases = reportToFiles(*this);
    // A preview that opened would wait for the user; the test would not end.
    cases.push_back({"preview", "", [&] { previewLogReport(table, boxes, dialogs, &watcher, nullptr); }});
    for (const Cancelled &c : cases) {
        boxes.errors.clear();
        c.act();
        ASSERT_EQ(boxes.errors.size(), 1) << c.name;
        EXPECT_TRUE(boxes.errors[0].endsWith(changed)) << c.name << ": " << boxes.errors[0].toStdString();
        if (*c.target) {
            EXPECT_FALSE(QFileInfo::exists(path(c.target))) << c.name;
        }
    }
}

TEST_F(LongWorkTest, WhatWouldChangeTheLogWaitsForTheWork)
{
    FakeClock clock;
    ReadingLog log(table, clock, boxes);
    appendRecords(4);
    makeSavedLog(path("other.db"), 3);
    const struct {
        const char *name;
        std::function<void()> command;
    } commands[] = {
        {"New and Close Data", [&] { EXPECT_TRUE(log.empty().ok()); }},
        {"Open", [&] { files.openOldFile(); }},
        {"Save", [&] { files.saveAs(); }},
        {"Print", [&] { printLog(table, boxes, dialogs, &watcher, nullptr); }},
    };
    for (const auto &[target, work] : {std::pair{"held.db", "saved"}, std::pair{"held.txt", "exported"}}) {
        watcher.whileRunning = [&](WorkProgress &) {
            boxes.shown.clear();
            dialogs.answers = {path("other.db")};
            for (const auto &c : commands)
                c.command();
            EXPECT_EQ(boxes.shown, QStringList(4, waitFor(work))) << target << ": " << boxes.shown.join(u'\n').toStdString();
            EXPECT_EQ(dialogs.answers.size(), 1u) << "no dialog opens";
            dialogs.answers.clear();
            EXPECT_EQ(table.clear().error, waitFor(work));
            EXPECT_EQ(table.open(path("other.db")).error, waitFor(work));
            EXPECT_EQ(saveLogAsText(table, path("other.txt")).error, waitFor(work));
            table.close();
            EXPECT_TRUE(table.isOpen());
        };
        ASSERT_TRUE(saveAs(target)) << target;
        EXPECT_EQ(table.count(), 4) << "the log was not emptied";
    }
    EXPECT_EQ(watcher.doing.size(), 2);
    EXPECT_TRUE(boxes.errors.isEmpty());
}

TEST_F(LongWorkTest, AFailureInTheWorkerIsTheWorksOwnNeverThrown)
{
    WorkProgress progress;
    const Status s = runLongWork(QStringLiteral("Failing"), progress,
                                 []() -> Status { throw std::runtime_error("the disk caught fire"); }, &watcher);
    EXPECT_EQ(s.error, "the disk caught fire");
    EXPECT_EQ(watcher.ends, 1);
}

TEST(WorkProgressDialogTest, SaysWhatAndHowFarAndEscapeCancels)
{
    const LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    WorkProgress progress;
    WorkProgressDialog dialog(QStringLiteral("Saving the log to run.db"), progress, nullptr);
    dialog.show();
    const auto *count = dialog.findChild<QLabel *>(QStringLiteral("WorkCount"));
    const auto *bar = dialog.findChild<QProgressBar *>(QStringLiteral("WorkBar"));
    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("WorkCancel"));
    ASSERT_TRUE(count && bar && cancel);
    EXPECT_EQ(dialog.accessibleName(), "Saving the log to run.db");
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(bar->accessibleName(), "Records done");
    EXPECT_EQ(cancel->accessibleName(), "Cancel");
    EXPECT_EQ(dialog.focusWidget(), cancel);
    // Before the work can count, the bar only says it goes on.
    EXPECT_EQ(bar->maximum(), 0);

    progress.setTotal(12345);
    progress.advance(2000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return count->text() == "2,000 of 12,345 records"; }, 2000)) << count->text().toStdString();
    EXPECT_EQ(bar->value(), 162);
    EXPECT_EQ(bar->accessibleDescription(), count->text());

    // Escape and the close box ask the work to stop; the dialog stays until it has.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(progress.cancelled());
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(count->text(), "Cancelling…");
    EXPECT_FALSE(cancel->isEnabled());
}

TEST(WorkProgressDialogTest, ShownOnlyForWorkThatLasts)
{
    ProgressDialogWatcher watcher(nullptr);
    const auto dialogs = [] {
        int found = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            found += w->objectName() == u"WorkProgress";
        return found;
    };
    WorkProgress quick;
    EXPECT_TRUE(runLongWork(QStringLiteral("Quick"), quick, [] { return Status{}; }, &watcher).ok());
    EXPECT_EQ(dialogs(), 0);

    // Work that goes on until it is cancelled, through the dialog once it shows.
    QElapsedTimer clock;
    qint64 shownAfter = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == u"WorkProgress" && modal->isVisible()) {
            shownAfter = clock.elapsed();
            poll.stop();
            modal->findChild<QPushButton *>(QStringLiteral("WorkCancel"))->click();
        }
    });
    poll.start(10);
    clock.start();
    WorkProgress slow;
    const Status s = runLongWork(QStringLiteral("Slow"), slow, [&] {
        while (!slow.cancelled() && clock.elapsed() < 10000)
            QThread::msleep(5);
        return slow.cancelled() ? workCancelled() : Status{};
    }, &watcher);
    EXPECT_TRUE(s.cancelled);
    EXPECT_GE(shownAfter, ProgressDialogWatcher::kShowAfterMs);
    EXPECT_EQ(dialogs(), 0);
}

} // namespace
} // namespace kx::log::testing
