// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the log as a new log table.
#include "log/log_fields.h"
#include "log/log_file_checks.h"
#include "log/log_file_work.h"
#include "log/log_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace kx::log {

namespace {

constexpr const char *kScratchPrefix = ".kx52b-save-";
// Some four megabytes of records.
constexpr std::int64_t kRecordsPerSync = 100000;

// The files of saves that a crash or a kill cut short: no running save holds their lock.
void removeInterruptedSaves(const QDir &dir)
{
    for (const QString &name : dir.entryList({QLatin1String(kScratchPrefix) + u'*'}, QDir::Files | QDir::Hidden)) {
        QFile stale(dir.filePath(name));
        if (stale.open(QIODevice::ReadWrite) && ::flock(stale.handle(), LOCK_EX | LOCK_NB) == 0)
            ::unlink(QFile::encodeName(stale.fileName()).constData());
    }
}

Status cannotWrite(const QString &path, const QString &reason)
{
    return {QStringLiteral("Cannot write %1: %2").arg(path, reason)};
}

// Forces a finished file to the disk before it replaces the one it is renamed over.
Status syncFile(const QString &written, const QString &path)
{
    QFile file(written);
    if (!file.open(QIODevice::ReadWrite))
        return cannotWrite(path, file.errorString());
    if (::fsync(file.handle()) != 0)
        return cannotWrite(path, systemError(errno));
    return {};
}

// A saved file that replaces another keeps that file's permissions; a new one gets what the user's
// new files get, not the owner-only access of the temporary file it was written as.
Status givePermissions(const QString &written, const QString &path)
{
    struct stat replaced {};
    const bool replaces = ::stat(QFile::encodeName(path).constData(), &replaced) == 0;
    const mode_t mode = replaces ? replaced.st_mode & 07777 : newFileMode();
    if (::chmod(QFile::encodeName(written).constData(), mode) != 0)
        return cannotWrite(path, systemError(errno));
    return {};
}

} // namespace

bool LogTable::isLockedElsewhere(const QString &path)
{
    Database probe;
    if (!checkFileToOpen(path).ok() || !probe.open(path, false).ok())
        return false;
    const bool locked = !probe.exec("BEGIN EXCLUSIVE").ok() && sqlite3_errcode(probe.handle()) == SQLITE_BUSY;
    probe.exec("ROLLBACK");
    return locked;
}

Status LogTable::saveAsTable(const QString &path)
{
    TableSave save(*this, path);
    return runHere(save);
}

TableSave::TableSave(LogTable &table, const QString &path)
    : m_table(table)
    , m_path(path)
    , m_replacesOpenFile(table.isOpenFile(path))
{
    if (!table.isOpen()) {
        m_checked = {kNoLogOpen};
        return;
    }
    if (table.isHeld()) {
        m_checked = table.heldStatus();
        return;
    }
    if (Status s = checkSaveTarget(path); !s.ok()) {
        m_checked = cannotWrite(path, s.error);
        return;
    }
    if (!m_replacesOpenFile && LogTable::isLockedElsewhere(path)) {
        m_checked = cannotWrite(path, QStringLiteral("database is locked"));
        return;
    }
    const QDir folder = QFileInfo(path).absoluteDir();
    removeInterruptedSaves(folder);
    m_scratch = std::make_unique<QTemporaryFile>(folder.filePath(QLatin1String(kScratchPrefix) + QStringLiteral("XXXXXX")));
    if (!m_scratch->open()) {
        m_checked = cannotWrite(path, m_scratch->errorString());
        return;
    }
    // Locked until the save ends, so that no other save takes it for the remains of one cut short.
    // It stays open until the engine lets go of it: closing it earlier would drop the engine's locks.
    m_scratchFd = m_scratch->handle();
    ::flock(m_scratchFd, LOCK_EX);
    // By its real name: the engine refuses a link on the way to the file it writes.
    m_written = QFileInfo(m_scratch->fileName()).canonicalFilePath();
    m_snapshot.emplace(table, QStringLiteral("the log is being saved"));
}

TableSave::~TableSave() = default;

Status TableSave::write(WorkProgress &progress)
{
    Database dest;
    Status s = dest.openToWrite(m_written);
    if (s.ok())
        s = dest.exec("PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF;" + logTableSql());
    // The copy goes to the disk as it is made: a backlog of hundreds of megabytes would hold up
    // the window's commits to the recovery file, which wait for the disk too.
    std::int64_t unsynced = 0;
    if (s.ok())
        s = m_snapshot->copyInto(dest, progress, [&](std::int64_t records) {
            if ((unsynced += records) >= kRecordsPerSync) {
                ::fdatasync(m_scratchFd);
                unsynced = 0;
            }
        });
    if (s.ok() || s.cancelled)
        return s;
    return cannotWrite(m_path, s.error);
}

Status TableSave::run(WorkProgress &progress)
{
    progress.setTotal(m_snapshot->count());
    if (Status s = write(progress); !s.ok())
        return s;
    if (Status s = syncFile(m_written, m_path); !s.ok())
        return s;
    if (Status s = givePermissions(m_written, m_path); !s.ok())
        return s;
    // The last moment to cancel: from here on the file is saved.
    if (progress.cancelled())
        return workCancelled();
    if (std::rename(QFile::encodeName(m_written).constData(), QFile::encodeName(m_path).constData()) != 0)
        return cannotWrite(m_path, systemError(errno));
    // The file is saved and no longer scratch, and the engine let go of it. Its descriptor goes
    // before the log locks the file again: the kernel drops every lock this process holds on a file
    // when any of its descriptors of that file closes, the log's too. (Closing a temporary file
    // keeps its descriptor; only destroying it lets go.)
    m_scratch->setAutoRemove(false);
    m_scratch.reset();
    // The log's connection still reads the file that was replaced; the new file holds the same
    // records, so the log moves onto it and keeps it locked against other programs.
    if (m_replacesOpenFile) {
        WorkProgress unseen;
        m_reopened.emplace();
        return LogTable::openChecked(m_path, *m_reopened, unseen);
    }
    return {};
}

Status TableSave::finish()
{
    if (!m_reopened)
        return {};
    return m_table.takeUp(std::move(*m_reopened), false, nullptr, m_snapshot->mark());
}

} // namespace kx::log
