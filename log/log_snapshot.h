#pragma once

#include "log/log_record.h"
#include "log/log_table.h"
#include "log/sqlite_db.h"
#include "log/work_progress.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

namespace kx::log {

// The log as it stood at one moment, read on a worker thread while readings go on being logged:
// the file's records, which nothing writes during a run, and the pending records up to that moment,
// which are only ever added to. It reads through the log's own connection, holding it a batch of
// records at a time, so an append on the window's thread waits for one batch at the most. Made and
// destroyed on the window's thread, after which it may be read from one other; the log is held
// for as long as it lives, so nothing empties, closes or replaces it under the reader.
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
    // Runs `insert` once per record, in table order, its parameters 1 to 7 the log's fields as
    // stored and 8 the record's key ("Not"), as a saved copy keys it; `written` after each batch.
    Status copyInto(Statement &insert, WorkProgress &progress, const std::function<void()> &written) const;

private:
    // Calls `row` for each record of a batch under the connection's lock, then `batchDone` without
    // it; the first failure of either ends the scan.
    Status scan(const std::function<Status(const Statement &)> &row, const std::function<Status()> &batchDone,
                WorkProgress &progress) const;

    LogTable::Hold m_hold;
    const Database &m_db;
    std::int64_t m_fileRecords;
    LogTable::Mark m_mark;
    // The two reads, the file's records and the pending ones up to the moment, each selecting the
    // seven fields and the key; empty for one with nothing to read.
    std::string m_reads[2];
};

} // namespace kx::log
