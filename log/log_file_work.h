// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/log_snapshot.h"
#include "log/log_table.h"
#include "log/sqlite_db.h"
#include "log/work_progress.h"

#include <QString>

#include <memory>
#include <optional>

class QTemporaryFile;

namespace kx::log {

// A save, an export or an open of the log, or its report, in three steps so that the slow one can
// run on a worker thread while readings go on being logged: made on the window's thread, it checks at once
// what it can (`checked`) and takes the log as it stands; `run` does the slow part on any one
// thread, counting records in `progress` and stopping when that is cancelled; `finish` is back on
// the window's thread. Work that is cancelled or fails leaves the target file and the log as they
// were.
class LogFileWork {
public:
    virtual ~LogFileWork() = default;
    const Status &checked() const { return m_checked; }
    virtual Status run(WorkProgress &progress) = 0;
    virtual Status finish() { return {}; }

protected:
    Status m_checked;
};

// Runs the three steps on the calling thread, unseen, for callers that wait anyway.
Status runHere(LogFileWork &work);
// Runs `run` on a worker thread as long work that `watcher` shows as `doing` (see `runLongWork`).
Status runAsLongWork(LogFileWork &work, const QString &doing, WorkWatcher *watcher);

// A save of the log, as a table or as text: what it saves is the log as it stood at `saved()`,
// when the save was made.
class LogSave : public LogFileWork {
public:
    const LogTable::Mark &saved() const { return m_snapshot->mark(); }

protected:
    std::optional<LogSnapshot> m_snapshot;
};

// `SaveLogAsTable`: the log as a new log table at `path` (see `LogTable::saveAsTable`). A save onto
// the log's own file moves the log onto the new file, and what was logged meanwhile goes on in it.
class TableSave : public LogSave {
public:
    TableSave(LogTable &table, const QString &path);
    ~TableSave() override;
    Status run(WorkProgress &progress) override;
    Status finish() override;

private:
    Status write(WorkProgress &progress);

    LogTable &m_table;
    QString m_path;
    bool m_replacesOpenFile = false;
    std::unique_ptr<QTemporaryFile> m_scratch;
    int m_scratchFd = -1;
    QString m_written;
    // The saved file opened as the log's, when the save replaced the log's own file.
    std::optional<LogTable::File> m_reopened;
};

// `SaveLogAsText`: the text export, tab- or comma-separated by the name (see `saveLogAsText`).
class TextExport : public LogSave {
public:
    TextExport(LogTable &table, const QString &path);
    Status run(WorkProgress &progress) override;

private:
    Status failed(const QString &reason) const;

    QString m_path;
};

// Opening a saved log table as the log (see `LogTable::open`). The records logged since `carried`
// go on in the opened file: they arrived after what the user saved or gave up.
class LogFileOpen : public LogFileWork {
public:
    LogFileOpen(LogTable &table, const QString &path, const LogTable::Mark &carried);
    Status run(WorkProgress &progress) override;
    Status finish() override;

private:
    LogTable &m_table;
    QString m_path;
    LogTable::Mark m_carried;
    bool m_ownFile = false;
    LogTable::File m_file;
    std::optional<LogTable::Hold> m_hold;
};

} // namespace kx::log
