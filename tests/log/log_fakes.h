// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/log_prompts.h"
#include "log/log_table.h"
#include "log/reading_log.h"
#include "log/sqlite_db.h"
#include "log/work_progress.h"
#include "tests/support/saved_log.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

// Readable failures: gtest shows a QString as its text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace kx::log::testing {

class FakeClock : public Clock {
public:
    QString now() const override { return date + u'T' + time.toString(u"HH:mm:ss.zzz") + offset; }
    QTime time{13, 5, 9};
    QString date = QStringLiteral("2026-12-12");
    QString offset = QStringLiteral("+01:00");
};

class FakeBoxes : public MessageBoxes {
public:
    void information(const QString &text) override { shown.push_back(text); }
    void error(const QString &text) override { errors.push_back(text); }
    Answer askSaveDiscardCancel(const QString &) override
    {
        ++questions;
        return answer;
    }
    // Answers the next of `choices` by its caption; a question nobody expected fails the test and
    // takes the last choice.
    int choose(const QString &text, const QStringList &offered, int) override
    {
        asked.push_back(text);
        const int index = choices.empty() ? -1 : int(offered.indexOf(choices.front()));
        if (index < 0) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return int(offered.size()) - 1;
        }
        choices.pop_front();
        return index;
    }
    QStringList shown;
    QStringList errors;
    int questions = 0;
    Answer answer = Answer::Cancel;
    std::deque<QString> choices;
    QStringList asked;
};

class FakeDialogs : public FileDialogs {
public:
    std::optional<QString> saveFileName(const QStringList &filters, const QString &suffix) override
    {
        saveFilters = filters;
        defaultSuffix = suffix;
        return next();
    }
    std::optional<QString> openFileName(const QStringList &) override { return next(); }
    // The print dialog prints to a PDF file at `printTo`, or is cancelled.
    bool setUpPrinter(QPrinter &printer) override
    {
        if (printTo)
            printer.setOutputFileName(*printTo);
        return printTo.has_value();
    }
    std::optional<QString> printTo;
    // Answers in order; nullopt is a cancelled dialog.
    std::deque<std::optional<QString>> answers;
    QStringList saveFilters;
    QString defaultSuffix;

private:
    std::optional<QString> next()
    {
        if (answers.empty())
            return std::nullopt;
        const bool cancelled = !answers.front();
        const QString name = answers.front().value_or(QString());
        answers.pop_front();
        return cancelled ? std::nullopt : std::optional(name);
    }
};

// Long work as the user sees it: `whileRunning` acts on the window's thread once the work has
// begun, as a user would while it runs.
class FakeWatcher : public WorkWatcher {
public:
    void started(const QString &what, WorkProgress &progress) override
    {
        doing << what;
        if (whileRunning)
            whileRunning(progress);
    }
    void ended() override { ++ends; }
    std::function<void(WorkProgress &)> whileRunning;
    QStringList doing;
    int ends = 0;
};

// Waits on this thread until the work has done some of its records; false when it never did.
inline bool waitForSomeDone(const WorkProgress &progress)
{
    QElapsedTimer clock;
    clock.start();
    while (progress.done() == 0 && clock.elapsed() < 10000)
        QThread::usleep(50);
    return progress.done() > 0;
}

// The log table as saved before records carried the moment they were logged.
constexpr char kTableBeforeMoments[] = R"(CREATE TABLE log ("no" INTEGER, "time" TEXT, "value" TEXT, "Nval" REAL,
    "DC/AC" TEXT, "unit" TEXT, "Auto" TEXT, "Not" INTEGER PRIMARY KEY);)";

// Runs SQL on the SQLite file at `path`, made when missing: tables written by other programs, which
// may write values as large as the engine allows.
inline void execOn(const QString &path, const char *sql)
{
    Database db;
    ASSERT_TRUE(db.open(path, true).ok());
    sqlite3_limit(db.handle(), SQLITE_LIMIT_LENGTH, std::numeric_limits<int>::max());
    ASSERT_TRUE(db.exec(sql).ok()) << db.lastError().error.toStdString();
}

// A saved log of `records` readings numbered 1 up, each the value of its number.
inline void makeSavedLog(const QString &path, int records)
{
    const Status s = test::writeSavedLog(path, records);
    ASSERT_TRUE(s.ok()) << s.error.toStdString();
}

// A program run to its end: its exit status (-1 when it crashed or did not end within a minute),
// standard output and standard error.
struct ProgramRun {
    int status = -1;
    QByteArray out, err;
};
inline ProgramRun runProgram(const QString &program, const QStringList &arguments)
{
    QProcess run;
    run.start(program, arguments);
    const bool ended = run.waitForFinished(60000);
    EXPECT_TRUE(ended) << program.toStdString();
    return {ended && run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1, run.readAllStandardOutput(),
            run.readAllStandardError()};
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline LogRecord record(std::int32_t no, const char *value, const char *coupling = "DC", const char *unit = "V",
                        const char *mode = "AUTO")
{
    return {no,
            QTime(9, 30, no % 60),
            QString::fromLatin1(value),
            double(no),
            QString::fromLatin1(coupling),
            QString::fromLatin1(unit),
            QString::fromLatin1(mode),
            QStringLiteral("2026-12-12T09:30:%1.250+01:00").arg(no % 60, 2, 10, QLatin1Char('0'))};
}

// Exports depend on the default locale; each test chooses one and puts the old one back.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;

private:
    QLocale m_saved;
};

// Recovery files go to a state directory of the test's own, as long as it lives.
class StateDirScope {
public:
    explicit StateDirScope(const QString &dir) : m_saved(qgetenv("XDG_STATE_HOME")) { qputenv("XDG_STATE_HOME", QFile::encodeName(dir)); }
    ~StateDirScope() { qputenv("XDG_STATE_HOME", m_saved); }
    StateDirScope(const StateDirScope &) = delete;
    StateDirScope &operator=(const StateDirScope &) = delete;

private:
    QByteArray m_saved;
};

// A log table opened on a fresh start-up file in a temporary directory.
struct LogFixture : ::testing::Test {
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    void SetUp() override { ASSERT_TRUE(table.openStartup(path("Kx52bdb.db")).ok()); }
    void appendRecords(int n, int firstNo = 1)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(table.append(record(firstNo + i, "1.234")).ok());
    }

    QTemporaryDir dir;
    StateDirScope state{dir.filePath(QStringLiteral("state"))};
    LogTable table;
};

} // namespace kx::log::testing
