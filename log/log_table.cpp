// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_table.h"

#include <sqlite3.h>

#include "log/log_fields.h"
#include "log/log_file_checks.h"
#include "log/log_file_work.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <string>

namespace kx::log {

namespace {

constexpr std::int64_t kStride = 256;

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0
        && ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

// Made under a name of its own and linked into place, which never replaces a file: a copy of the
// program starting at the same moment neither sees a table half made nor loses the one it made.
Status createIfMissing(const QString &path)
{
    if (QFileInfo::exists(path))
        return {};
    QTemporaryFile made(QFileInfo(path).absoluteDir().filePath(QStringLiteral(".kx52b-table-XXXXXX")));
    if (!made.open())
        return {made.errorString()};
    Database created;
    Status s = created.open(made.fileName(), true);
    if (s.ok())
        s = created.exec(logTableSql());
    created.close();
    if (s.ok() && ::fchmod(made.handle(), newFileMode()) != 0)
        s = {systemError(errno)};
    if (s.ok() && ::link(QFile::encodeName(made.fileName()).constData(), QFile::encodeName(path).constData()) != 0
        && errno != EEXIST)
        s = {systemError(errno)};
    return s;
}

} // namespace

LogTable::LogTable(QObject *parent)
    : QObject(parent)
{
    connect(&m_pending, &PendingRecords::writeFailed, this, [this](const QString &error) {
        emit recordsDropped();
        emit contentReset();
        emit writeFailed(QStringLiteral("Readings cannot be kept (%1). None are logged until they can be written "
                                        "again; logging then goes on by itself.")
                             .arg(error));
    });
    connect(&m_pending, &PendingRecords::writeResumed, this, &LogTable::writingResumed);
}

LogTable::~LogTable()
{
    m_pending.detach(PendingRecords::End::Keep);
}

QString LogTable::copyTablePath(const QString &path, int copy)
{
    if (copy <= 1)
        return path;
    const QFileInfo table(path);
    return table.dir().filePath(QStringLiteral("%1-%2.%3").arg(table.completeBaseName()).arg(copy).arg(table.suffix()));
}

Status LogTable::openStartupFile(const QString &path, File &file)
{
    // The statement goes before its connection, which closes only without statements.
    const auto letGo = [&file] {
        file.window = {};
        file = {};
    };
    Status s;
    for (int copy = 1; copy <= kCopiesPerDirectory; ++copy) {
        const QString table = copyTablePath(path, copy);
        if (s = createIfMissing(table); !s.ok())
            return {QStringLiteral("Cannot open %1: %2").arg(table, s.error)};
        // What was tried before (a restore's own log file) is let go of first.
        letGo();
        WorkProgress unseen;
        if (s = openChecked(table, file, unseen); s.ok())
            return s;
        // And this one, before the look at whether another program holds it, which would find it.
        letGo();
        // Only a table another copy holds sends this one to the next.
        if (!isLockedElsewhere(table))
            return s;
    }
    return s;
}

Status LogTable::openStartup(const QString &path)
{
    File file;
    if (Status s = openStartupFile(path, file); !s.ok())
        return s;
    return takeUp(std::move(file), false, nullptr, mark());
}

Status LogTable::open(const QString &path)
{
    LogFileOpen opening(*this, path, mark());
    return runHere(opening);
}

Status LogTable::restore(const EndedRun &run, const QString &startup)
{
    File file;
    WorkProgress unseen;
    Status s = openChecked(run.facts.logPath, file, unseen);
    const bool alone = !s.ok();
    if (alone)
        s = openStartupFile(startup, file);
    if (!s.ok())
        return s;
    return takeUp(std::move(file), alone || run.facts.hidesLogRecords, run.file);
}

Status LogTable::openChecked(const QString &path, File &file, WorkProgress &progress)
{
    Status s = checkFileToOpen(path);
    if (s.ok())
        s = file.db.open(path, false);
    // Checking and indexing a large file takes a while; cancelling stops the engine at once.
    file.db.interruptWhen(&progress.cancelFlag());
    // The lock is taken here and held until the connection closes; nothing is written, so the
    // file's records stay as they are. A second program is told the table is in use.
    if (s.ok()) {
        s = file.db.exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;");
        if (!s.ok() && sqlite3_errcode(file.db.handle()) == SQLITE_BUSY)
            s.error = QStringLiteral("the log table is in use by another program, perhaps another copy of this one (%1)")
                          .arg(s.error);
    }
    if (s.ok())
        s = checkLogContent(file.db);
    if (s.ok()) {
        file.fields = readableLogFields(file.db, "main");
        if (file.fields.empty())
            s = file.db.lastError();
    }
    // A file another program keeps in write-ahead mode may hold records in the journal beside it:
    // they go into the file now, unchanged, so that the file alone holds the log's records for the
    // long work that reads it without this connection (`LogSnapshot`). A no-op for other files.
    if (s.ok())
        s = file.db.exec("PRAGMA main.wal_checkpoint(TRUNCATE)");
    if (s.ok())
        s = file.window.prepare(file.db, "SELECT " + file.fields
                                             + " FROM main.log WHERE rowid >= ?1 ORDER BY rowid LIMIT ?2 OFFSET ?3");
    if (s.ok())
        s = indexRecords(file, progress);
    file.db.interruptWhen(nullptr);
    if (progress.cancelled())
        return workCancelled();
    if (!s.ok())
        return {QStringLiteral("Cannot open %1: %2").arg(path, s.error)};
    file.path = path;
    return {};
}

Status LogTable::indexRecords(File &file, WorkProgress &progress)
{
    Statement total;
    if (Status s = total.prepare(file.db, "SELECT count(*) FROM main.log"); !s.ok())
        return s;
    if (total.step())
        progress.setTotal(total.integer(0));
    if (!total.status().ok())
        return total.status();
    // One pass finds the rows and checks every record, so that each can be shown, saved and
    // numbered on from.
    Statement rows;
    if (Status s = rows.prepare(file.db, "SELECT rowid, " + file.fields + " FROM main.log ORDER BY rowid"); !s.ok())
        return s;
    for (file.count = 0; rows.step(); ++file.count) {
        if (Status s = checkRecordFields(rows, 1); !s.ok())
            return s;
        if (file.count % kStride == 0) {
            file.starts.push_back(rows.integer(0));
            progress.advance(kStride);
        }
    }
    return rows.status().ok() ? Status{} : unreadableRecords(file.db, rows.status());
}

Status LogTable::recordsSince(const std::optional<Mark> &carried, std::vector<LogRecord> &since) const
{
    if (!carried || carried->run != m_run || m_pending.count() <= carried->pending)
        return {};
    return m_pending.read(carried->pending, m_pending.count() - carried->pending, since);
}

Status LogTable::appendCarried(std::vector<LogRecord> &since)
{
    // They go on numbered after the last record of the log they go on in, as readings logged now
    // would be.
    std::int32_t next = 1;
    if (count() > 0 && !since.empty()) {
        std::vector<LogRecord> last;
        if (Status s = read(count() - 1, 1, last); !s.ok() || last.empty()) {
            emit contentReset();
            return s.ok() ? Status{QStringLiteral("the log's last record cannot be read")} : s;
        }
        next = last.front().no + 1;
    }
    Status s;
    for (auto record = since.begin(); s.ok() && record != since.end(); ++record) {
        record->no = next++;
        s = m_pending.append(*record);
    }
    m_unsaved = s.ok() && m_pending.count() > 0;
    emit contentReset();
    return s;
}

Status LogTable::takeUp(File &&file, bool hideRecords, std::shared_ptr<RecoveryFile> restored, std::optional<Mark> carried)
{
    std::vector<LogRecord> since;
    if (Status s = recordsSince(carried, since); !s.ok())
        return s;
    // The run on the log that was open ends here: its records were saved or given up.
    closeQuietly(PendingRecords::End::Run);
    m_file = std::move(file);
    if (Status s = startPending(hideRecords, std::move(restored)); !s.ok()) {
        emit contentReset();
        return s;
    }
    return appendCarried(since);
}

Status LogTable::takeUpOwnFile(const Mark &carried)
{
    std::vector<LogRecord> since;
    if (Status s = recordsSince(carried, since); !s.ok())
        return s;
    m_pending.detach(PendingRecords::End::Run);
    if (Status s = startPending(false, nullptr); !s.ok()) {
        emit contentReset();
        return s;
    }
    return appendCarried(since);
}

Status LogTable::startPending(bool hideRecords, std::shared_ptr<RecoveryFile> restored)
{
    m_file.hidden = hideRecords;
    ++m_run;
    QString warning;
    const Status s = m_pending.attach(m_file.db, RunFacts::of(m_file.path, hideRecords), std::move(restored), warning);
    if (!s.ok()) {
        const QString path = m_file.path;
        closeQuietly(PendingRecords::End::Keep);
        return {QStringLiteral("Cannot open %1: %2").arg(path, s.error)};
    }
    if (warning.isEmpty())
        m_toldNoRecovery = false;
    else if (!std::exchange(m_toldNoRecovery, true))
        emit writeFailed(warning);
    return {};
}

void LogTable::close()
{
    // Long work reads the log through its connection: the window does not end a run meanwhile, and
    // nothing pulls the connection from under the work.
    if (isHeld())
        return;
    const bool wasOpen = isOpen();
    closeQuietly(PendingRecords::End::Run);
    if (wasOpen)
        emit contentReset();
}

void LogTable::closeQuietly(PendingRecords::End end)
{
    m_pending.detach(end);
    // The statement goes before its connection, which closes only without statements.
    m_file.window = {};
    m_file = {};
    m_unsaved = false;
}

Status LogTable::append(const LogRecord &record)
{
    if (!isOpen())
        return {kNoLogOpen};
    const std::int64_t row = count();
    if (Status s = m_pending.append(record); !s.ok())
        return s;
    m_unsaved = true;
    emit recordAppended(row, record);
    return {};
}

Status LogTable::clear()
{
    if (!isOpen())
        return {kNoLogOpen};
    if (isHeld())
        return heldStatus();
    m_pending.detach(PendingRecords::End::Run);
    const Status s = startPending(true, nullptr);
    m_unsaved = false;
    emit contentReset();
    return s;
}

void LogTable::markSaved(const Mark &saved)
{
    // A save onto the log's own file moved the log onto it, with what was logged meanwhile.
    if (saved.run != m_run)
        return;
    m_unsaved = m_pending.count() > saved.pending;
    if (!m_unsaved)
        m_pending.markSaved();
}

LogTable::Hold::Hold(LogTable &table, const QString &doing)
    : m_table(table)
{
    m_table.m_heldFor = doing;
}

LogTable::Hold::~Hold()
{
    m_table.m_heldFor.clear();
}

Status LogTable::heldStatus() const
{
    return {QStringLiteral("Not now: %1. Try again when that is done.").arg(m_heldFor)};
}

Status LogTable::read(std::int64_t first, std::int64_t n, std::vector<LogRecord> &out) const
{
    first = std::max<std::int64_t>(first, 0);
    n = std::min(n, count() - first);
    if (n <= 0)
        return {};
    if (first < fileCount()) {
        const std::int64_t fromFile = std::min(n, fileCount() - first);
        if (Status s = readFile(first, fromFile, out); !s.ok())
            return s;
        first += fromFile;
        n -= fromFile;
    }
    return n > 0 ? m_pending.read(first - fileCount(), n, out) : Status{};
}

Status LogTable::readFile(std::int64_t first, std::int64_t n, std::vector<LogRecord> &out) const
{
    Statement &window = m_file.window;
    window.bind(1, m_file.starts[std::size_t(first / kStride)]);
    window.bind(2, n);
    window.bind(3, first % kStride);
    while (window.step())
        out.push_back(recordAt(window));
    window.reset();
    return window.status();
}

Status LogTable::forEach(const RecordVisit &visit) const
{
    if (!isOpen())
        return {};
    const std::string scans[] = {
        fileCount() > 0 ? "SELECT " + m_file.fields + " FROM main.log ORDER BY rowid" : std::string(),
        withLogFields("SELECT ", R"( FROM rec.log ORDER BY "Not")"),
    };
    for (const std::string &scan : scans) {
        if (scan.empty())
            continue;
        Statement rows;
        if (Status s = rows.prepare(m_file.db, scan); !s.ok())
            return s;
        while (rows.step())
            visit(recordAt(rows));
        if (!rows.status().ok())
            return rows.status();
    }
    return {};
}

bool LogTable::isOpenFile(const QString &path) const
{
    return isOpen() && sameFile(path, m_file.path);
}

} // namespace kx::log
