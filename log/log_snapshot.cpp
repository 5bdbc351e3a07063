#include "log/log_snapshot.h"

#include "log/log_fields.h"

#include <vector>

namespace kx::log {

namespace {

// Records read under one hold of the connection: a millisecond or two of the window's appends.
constexpr int kBatch = 1000;

} // namespace

LogSnapshot::LogSnapshot(LogTable &table, const QString &doing)
    : m_hold(table, doing)
    , m_db(table.m_file.db)
    , m_fileRecords(table.fileCount())
{
    (void)table.commit();
    m_mark = table.mark();
    if (m_fileRecords > 0)
        m_reads[0] = withLogFields("SELECT ", R"(, "Not" FROM main.log ORDER BY rowid)");
    if (m_mark.pending > 0)
        m_reads[1] = withLogFields("SELECT ", (", " + table.m_pending.keySql() + R"( FROM rec.log WHERE "Not" <= )"
                                               + std::to_string(m_mark.pending) + R"( ORDER BY "Not")")
                                                  .c_str());
}

Status LogSnapshot::scan(const std::function<Status(const Statement &)> &row, const std::function<Status()> &batchDone,
                         WorkProgress &progress) const
{
    for (const std::string &read : m_reads) {
        if (read.empty())
            continue;
        Statement rows;
        {
            const Database::Lock lock(m_db);
            if (Status s = rows.prepare(m_db, read); !s.ok())
                return s;
        }
        for (bool more = true; more;) {
            if (progress.cancelled())
                return workCancelled();
            int n = 0;
            {
                // A failure's text is the connection's, read before another call can replace it.
                const Database::Lock lock(m_db);
                while (n < kBatch && (more = rows.step())) {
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
    }
    return {};
}

Status LogSnapshot::forEach(const std::function<void(const LogRecord &)> &visit, WorkProgress &progress) const
{
    std::vector<LogRecord> batch;
    batch.reserve(kBatch);
    return scan(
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

Status LogSnapshot::copyInto(Statement &insert, WorkProgress &progress, const std::function<void()> &written) const
{
    // Kept as stored, and written after the connection is let go: a write may wait for the disk.
    StoredRows batch(8);
    return scan(
        [&](const Statement &row) {
            batch.keep(row);
            return Status{};
        },
        [&] {
            Status s;
            for (std::size_t i = 0; s.ok() && i < batch.size(); ++i) {
                batch.bindRow(i, insert);
                s = insert.run();
            }
            batch.clear();
            written();
            return s;
        },
        progress);
}

} // namespace kx::log
