// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/log_record.h"
#include "log/log_table.h"
#include "log/sqlite_db.h"
#include "log/work_progress.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kx::log {

// The log as it stood at one moment, read on a worker thread while readings go on being logged:
// the file's records, which nothing writes during a run, and the pending records up to that moment,
// which are only ever added to. The file is read through a connection of the worker's own that
// takes no locks, so the window never waits for it; the pending records through the log's own
// connection, held a batch of records at a time, so an append on the window's thread waits for one
// batch at the most. Made and destroyed on the window's thread, after which it may be read from
// one other; the log is held for as long as it lives, so nothing empties, closes or replaces it
// under the reader.
class LogSnapshot {
public:
    // Commits what was appended, so the moment is on the disk too; `doing` says what the log is
    // held for.
    LogSnapshot(LogTable &table, const QString &doing);

    std::int64_t count() const { return m_fileRecords + m_mark.pending; }
    const LogTable::Mark &mark() const { return m_mark; }

    // Visits the records in table order, counting them in `progress`; stops, cancelled, when
    // `progress` is.
    Status forEach(const std::function<void(const LogRecord &)> &visit, WorkProgress &progress) const;
    // Copies the records, in table order, into the empty table "log" of `dest`, a file opened with
    // `Database::openToWrite`, their key "Not" numbered 1 up in that order; `written` says how many
    // records each batch wrote.
    using Written = std::function<void(std::int64_t records)>;
    Status copyInto(Database &dest, WorkProgress &progress, const Written &written) const;

private:
    // The file's records were not all there: another program changed the file.
    Status fileChanged() const;
    Status copyFileInto(Database &dest, WorkProgress &progress, const Written &written) const;
    // Calls `row` for each pending record of a batch under the connection's lock, then `batchDone`
    // without it; the first failure of either ends the scan.
    Status scanPending(const std::function<Status(const Statement &)> &row, const std::function<Status()> &batchDone,
                       WorkProgress &progress) const;

    LogTable::Hold m_hold;
    const Database &m_log;
    // The file, when its records are part of the log: as the user named it and as the engine found
    // it, links followed; where runs of its records start, as the log indexes them; and its fields as
    // its table gives them.
    QString m_filePath;
    QString m_fileName;
    std::vector<std::int64_t> m_fileStarts;
    std::string m_fileFields;
    std::int64_t m_fileRecords;
    LogTable::Mark m_mark;
    // The pending records up to the moment, with the eight fields.
    std::string m_pendingRead;
};

} // namespace kx::log
