// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_snapshot.h"

#include "log/log_fields.h"

#include <limits>

namespace kx::log {

namespace {

// Pending records read under one hold of the log's connection: a millisecond of the window's
// appends at the most.
constexpr int kPendingBatch = 500;
// File records per statement of a copy, between looks at Cancel.
constexpr std::size_t kStridesPerCopy = 200;
// File records read between looks at Cancel.
constexpr int kFileBatch = 4096;

// The copy's key "Not" is left to the table, which numbers it afresh in table order: whatever
// the log's file held there (text, the same value twice, the largest number), the copy can be
// written and opened again.
std::string insertSql()
{
    return withLogFields(R"(INSERT INTO main.log ()", ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
}

} // namespace

LogSnapshot::LogSnapshot(LogTable &table, const QString &doing)
    : m_hold(table, doing)
    , m_log(table.m_file.db)
    , m_fileRecords(table.fileCount())
{
    (void)table.commit();
    m_mark = table.mark();
    if (m_fileRecords > 0) {
        m_filePath = table.m_file.path;
        m_fileName = table.m_file.db.fileName();
        m_fileStarts = table.m_file.starts;
        m_fileFields = table.m_file.fields;
    }
    if (m_mark.pending > 0)
        m_pendingRead = withLogFields("SELECT ", (R"( FROM rec.log WHERE "Not" <= )" + std::to_string(m_mark.pending)
                                                  + R"( ORDER BY "Not")")
                                                     .c_str());
}

Status LogSnapshot::fileChanged() const
{
    return {QStringLiteral("the log file %1 was changed by another program while it was open").arg(m_filePath)};
}

Status LogSnapshot::forEach(const std::function<void(const LogRecord &)> &visit, WorkProgress &progress) const
{
    if (!m_filePath.isEmpty()) {
        Database file;
        Statement rows;
        if (Status s = file.openToRead(m_fileName); !s.ok())
            return s;
        if (Status s = rows.prepare(file, "SELECT " + m_fileFields + " FROM main.log ORDER BY rowid"); !s.ok())
            return s;
        std::int64_t read = 0;
        for (; rows.step(); ++read) {
            visit(recordAt(rows));
            if ((read + 1) % kFileBatch == 0) {
                progress.advance(kFileBatch);
                if (progress.cancelled())
                    return workCancelled();
            }
        }
        if (!rows.status().ok())
            return rows.status();
        progress.advance(read % kFileBatch);
        if (read != m_fileRecords)
            return fileChanged();
    }
    std::vector<LogRecord> batch;
    batch.reserve(kPendingBatch);
    return scanPending(
        [&](const Statement &row) {
            batch.push_back(recordAt(row));
            return Status{};
        },
        [&] {
            for (const LogRecord &record : batch)
                visit(record);
            batch.clear();
            return Status{};
        },
        progress);
}

Status LogSnapshot::copyInto(Database &dest, WorkProgress &progress, const Written &written) const
{
    if (Status s = copyFileInto(dest, progress, written); !s.ok())
        return s;
    Statement insert;
    if (Status s = insert.prepare(dest, insertSql()); !s.ok())
        return s;
    if (Status s = dest.exec("BEGIN"); !s.ok())
        return s;
    // Kept as stored, and written after the log's connection is let go: a write may wait for the
    // disk.
    StoredRows batch(kLogFieldCount);
    Status s = scanPending(
        [&](const Statement &row) {
            batch.keep(row);
            return Status{};
        },
        [&] {
            Status inserted;
            for (std::size_t i = 0; inserted.ok() && i < batch.size(); ++i) {
                batch.bindRow(i, insert);
                inserted = insert.run();
            }
            written(std::int64_t(batch.size()));
            batch.clear();
            return inserted;
        },
        progress);
    if (s.ok())
        s = dest.exec("COMMIT");
    return s;
}

Status LogSnapshot::copyFileInto(Database &dest, WorkProgress &progress, const Written &written) const
{
    if (m_filePath.isEmpty())
        return {};
    if (Status s = dest.attachToRead(m_fileName, "file"); !s.ok())
        return s;
    Statement copy;
    Status s = copy.prepare(dest, withLogFields(R"(INSERT INTO main.log ()", ") SELECT ") + m_fileFields
                                      + " FROM file.log WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid");
    if (s.ok())
        s = dest.exec("BEGIN");
    std::int64_t copied = 0;
    for (std::size_t first = 0; s.ok() && first < m_fileStarts.size(); first += kStridesPerCopy) {
        if (progress.cancelled())
            return workCancelled();
        const std::size_t end = first + kStridesPerCopy;
        copy.bind(1, m_fileStarts[first]);
        copy.bind(2, end < m_fileStarts.size() ? m_fileStarts[end] - 1 : std::numeric_limits<std::int64_t>::max());
        s = copy.run();
        const std::int64_t rows = dest.changes();
        copied += rows;
        progress.advance(rows);
        written(rows);
    }
    if (s.ok())
        s = dest.exec("COMMIT");
    // Detached outside the transaction; the statement that reads it goes first.
    copy = {};
    dest.exec("DETACH DATABASE file");
    if (s.ok() && copied != m_fileRecords)
        return fileChanged();
    return s;
}

Status LogSnapshot::scanPending(const std::function<Status(const Statement &)> &row,
                                const std::function<Status()> &batchDone, WorkProgress &progress) const
{
    if (m_pendingRead.empty())
        return {};
    Statement rows;
    {
        const Database::Lock lock(m_log);
        if (Status s = rows.prepare(m_log, m_pendingRead); !s.ok())
            return s;
    }
    for (bool more = true; more;) {
        if (progress.cancelled())
            return workCancelled();
        int n = 0;
        {
            // A failure's text is the connection's, read before another call can replace it.
            const Database::Lock lock(m_log);
            while (n < kPendingBatch && (more = rows.step())) {
                ++n;
                if (Status s = row(rows); !s.ok())
                    return s;
            }
            if (!rows.status().ok())
                return rows.status();
        }
        progress.advance(n);
        if (Status s = batchDone(); !s.ok())
            return s;
    }
    return {};
}

} // namespace kx::log
