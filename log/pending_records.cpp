// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/pending_records.h"

#include "log/log_fields.h"
#include "log/log_file_checks.h"

#include <utility>

namespace kx::log {

// Keeps the run's new records in the schema "rec" attached to the log's connection, inserting them
// in batches that a timer commits. `attach` uses a restored recovery file, else a new one, else
// temporary storage, then prepares the insert and window statements; `append`, `commit` and `read`
// need a successful `attach`, and `detach` returns the object to its unattached state. `append`
// opens a transaction and numbers each record `m_count + 1`. `commit` marks the run unsaved in the
// same transaction before COMMIT. `fail` rolls back, takes the batch out of the count and switches
// to writing each record through.
PendingRecords::PendingRecords()
{
    // Single-shot, and `append` starts it only when idle, so a batch is committed at most one
    // interval after its first record; later appends do not push the deadline back.
    m_commitTimer.setSingleShot(true);
    m_commitTimer.setTimerType(Qt::PreciseTimer);
    m_commitTimer.setInterval(kCommitDelayMs);
    connect(&m_commitTimer, &QTimer::timeout, this, [this] { commit(); });
}

PendingRecords::~PendingRecords()
{
    // Commits the pending batch and leaves the file for a restore.
    detach(End::Keep);
}

Status PendingRecords::attach(Database &db, const RunFacts &facts, std::shared_ptr<RecoveryFile> restored,
                              QString &warning)
{
    // "rec" can be attached only once, so a previous attachment is committed and detached first.
    detach(End::Keep);
    const bool isRestored = restored != nullptr;
    m_file = std::move(restored);
    // A new file is only created and locked here; its schema is built below.
    Status s = isRestored ? attachFile(db, facts, true) : RecoveryFile::create(m_file);
    // Whatever failed in a file of an earlier run, the message names the file.
    if (isRestored && !s.ok() && !s.error.contains(m_file->path()))
        s.error = QStringLiteral("the recovery file %1 cannot be read (%2)").arg(m_file->path(), s.error);
    if (!isRestored && s.ok()) {
        s = attachFile(db, facts, false);
        if (!s.ok()) {
            // A new file that was attached but got no tables is detached and deleted, freeing the
            // name "rec" for temporary storage.
            db.exec("DETACH DATABASE rec");
            m_file->remove();
        }
    }
    if (!isRestored && !s.ok()) {
        warning = QStringLiteral("Cannot create a recovery file in %1 (%2): readings are logged, but a crash loses them.")
                      .arg(RecoveryFile::directory(), s.error);
        m_file.reset();
        // With `m_file` empty, `commit` never touches a "run" table and `detach` has no file to
        // remove.
        s = attachTemporary(db);
    }
    if (s.ok())
        s = m_insert.prepare(db, withLogFields(R"(INSERT INTO rec.log ()", R"(, "Not") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9))"));
    if (s.ok())
        s = m_window.prepare(db, withLogFields("SELECT ", R"( FROM rec.log WHERE "Not" >= ?1 ORDER BY "Not" LIMIT ?2)"));
    // A failed prepare undoes the whole attach; `m_db` stays null, so a later `detach` does
    // nothing.
    if (!s.ok()) {
        m_insert = {};
        m_window = {};
        db.exec("DETACH DATABASE rec");
        m_file.reset();
        m_count = 0;
        return s;
    }
    m_db = &db;
    // A restored file was already marked unsaved in `attachFile`; a new one starts at 0, and
    // `commit` marks it before its first COMMIT.
    m_fileSaysUnsaved = isRestored;
    return {};
}

Status PendingRecords::attachFile(Database &db, const RunFacts &facts, bool restored)
{
    // The engine opens the file by its name: that name must still be the file this program locked.
    if (!m_file->isAtPath())
        return {QStringLiteral("the recovery file %1 is no longer the file it was").arg(m_file->path())};
    Statement attach;
    if (Status s = attach.prepare(db, "ATTACH DATABASE ?1 AS rec"); !s.ok())
        return s;
    attach.bind(1, m_file->path());
    if (Status s = attach.run(); !s.ok())
        return s;
    // Each commit reaches the disk before the next reading: a power cut keeps what was committed.
    if (Status s = db.exec("PRAGMA rec.journal_mode=WAL; PRAGMA rec.synchronous=FULL"); !s.ok())
        return s;
    if (!restored) {
        m_count = 0;
        // Both tables are created in one transaction, so a half-built schema is never committed.
        Status s = db.exec("BEGIN; " + logTableSql(kSchema));
        if (s.ok())
            s = createRunTable(db, kSchema, facts);
        if (s.ok())
            s = db.exec("COMMIT");
        if (!s.ok() && db.inTransaction())
            db.exec("ROLLBACK");
        return s;
    }
    // The restored records keep their order; their keys follow the log file as it is now.
    Statement numbered;
    if (Status s = numbered.prepare(db, R"(SELECT count(*), ifnull(max("Not"), 0) FROM rec.log)"); !s.ok())
        return s;
    numbered.step();
    if (!numbered.status().ok())
        return numbered.status();
    // The keys must run 1..count without a gap: keys 1, 2, 3 give 3 and 3; keys 1, 2, 4 give 3 and
    // 4, so the file is damaged.
    if (numbered.integer(0) != numbered.integer(1))
        return {QStringLiteral("the recovery file %1 is damaged").arg(m_file->path())};
    // A file of a run before records carried their moment: its records' moments stay unknown.
    if (readableLogFields(db, "rec") != kLogFields) {
        if (Status s = db.exec(R"(ALTER TABLE rec.log ADD COLUMN "logged_at" TEXT)"); !s.ok())
            return s;
    }
    if (Status s = checkLogRecords(db, "rec.log"); !s.ok())
        return {QStringLiteral("the recovery file %1 holds what no run logs: %2").arg(m_file->path(), s.error)};
    // Set only after every check passed, so the next append continues from key count + 1.
    m_count = numbered.integer(0);
    if (Status s = updateRunFacts(db, kSchema, facts); !s.ok())
        return s;
    // The restored records are not in the log file yet.
    return setRunUnsaved(db, kSchema, true);
}

Status PendingRecords::attachTemporary(Database &db)
{
    m_count = 0;
    // An empty name is a private file of the engine's in its temporary directory, gone with it.
    return db.exec("ATTACH DATABASE '' AS rec; PRAGMA rec.journal_mode=MEMORY; " + logTableSql(kSchema));
}

void PendingRecords::detach(End end)
{
    // Harmless when not attached, so the destructor and `attach` can always call it.
    if (!m_db)
        return;
    m_commitTimer.stop();
    if (end == End::Keep)
        commit();
    else if (m_db->inTransaction())
        m_db->exec("ROLLBACK");
    // These statements refer to "rec" and are dropped before it is detached.
    m_insert = {};
    m_window = {};
    m_db->exec("DETACH DATABASE rec");
    if (end == End::Run && m_file)
        m_file->remove();
    m_file.reset();
    m_db = nullptr;
    m_count = 0;
    m_uncommitted = 0;
    m_fileSaysUnsaved = false;
    m_failing = false;
}

Status PendingRecords::append(const LogRecord &record)
{
    // A batch is one transaction, begun by the first append after a commit.
    if (!m_db->inTransaction()) {
        if (Status s = m_db->exec("BEGIN"); !s.ok())
            return fail(s);
    }
    bindRecord(m_insert, record);
    // Keys follow the count: with 5 records the new one gets key 6, which `read` maps back to
    // position 5.
    m_insert.bind(9, m_count + 1);
    if (Status s = m_insert.run(); !s.ok())
        return fail(s);
    ++m_count;
    ++m_uncommitted;
    // While failing, each record is committed on its own, so the first that sticks ends the
    // failing state.
    if (m_failing)
        return commit();
    if (!m_commitTimer.isActive())
        m_commitTimer.start();
    return {};
}

Status PendingRecords::commit()
{
    m_commitTimer.stop();
    // No uncommitted records means no transaction is open.
    if (m_uncommitted == 0)
        return {};
    Status s;
    // The unsaved flag is written inside the batch's transaction, so the file never holds records
    // while saying all are saved; it is written only once per change.
    if (m_file && !m_fileSaysUnsaved)
        s = setRunUnsaved(*m_db, kSchema, true);
    if (s.ok())
        s = m_db->exec("COMMIT");
    if (!s.ok())
        return fail(s);
    m_uncommitted = 0;
    // Temporary storage has no "run" table, so the flag stays false there.
    m_fileSaysUnsaved = m_file != nullptr;
    if (std::exchange(m_failing, false))
        emit writeResumed();
    return {};
}

Status PendingRecords::fail(const Status &failure)
{
    if (m_db->inTransaction())
        m_db->exec("ROLLBACK");
    // The dropped batch's keys are reused: count 10 with 3 uncommitted becomes 7, and the next
    // record gets key 8 again.
    m_count -= std::exchange(m_uncommitted, 0);
    // Only the first failure in a row is signalled.
    if (!std::exchange(m_failing, true))
        emit writeFailed(failure.error);
    return failure;
}

void PendingRecords::markSaved()
{
    if (!m_file)
        return;
    // Commits first, so "saved" covers every record appended so far.
    commit();
    // If clearing the flag fails, it stays true and a later call tries again.
    if (m_fileSaysUnsaved && setRunUnsaved(*m_db, kSchema, false).ok())
        m_fileSaysUnsaved = false;
}

Status PendingRecords::read(std::int64_t first, std::int64_t n, std::vector<LogRecord> &out) const
{
    // Positions are zero-based and keys one-based: `first` 0 with `n` 2 reads keys 1 and 2.
    m_window.bind(1, first + 1);
    m_window.bind(2, n);
    while (m_window.step())
        out.push_back(recordAt(m_window));
    // Reset so the next call can bind again; the status reports any error from stepping.
    m_window.reset();
    return m_window.status();
}

} // namespace kx::log
