// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/log_record.h"
#include "log/pending_records.h"
#include "log/recovery_file.h"
#include "log/sqlite_db.h"
#include "log/work_progress.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kx::log {

// What every command that needs an open log says while none is.
inline const QString kNoLogOpen = QStringLiteral("No log is open.");

// The log table `T38BDB`: an SQLite file holding the table "log", opened for exclusive use, plus
// the records appended during the run. Appended records are pending: they are kept in the run's
// recovery file (see `PendingRecords`), are seen by every reader together with the file's own
// records, and are dropped when the run ends normally. The file itself is never written by logging
// or emptying.
//
// Long work on the log (a save, an export, a report, opening another file) runs on a worker thread
// while readings go on being logged: it holds the log (`Hold`), reads it through a `LogSnapshot`,
// and what would change the log under it is refused meanwhile.
class LogTable : public QObject {
    Q_OBJECT
public:
    // The start-up table "Kx52bdb", looked up in the working directory.
    static inline const QString startupPath = QStringLiteral("Kx52bdb.db");

    explicit LogTable(QObject *parent = nullptr);
    // Keeps the recovery file with the records logged so far, for a restore: only `close()`,
    // emptying, a save or opening another file end a run normally.
    ~LogTable() override;

    // Opens the start-up table, creating it with the log's fields when the file is missing. Each
    // copy of the program in one directory logs into a table of its own: when another copy holds
    // "Kx52bdb.db", this one takes the first of "Kx52bdb-2.db", "Kx52bdb-3.db"... that none holds,
    // so the readings of two meters on one bench are never mixed.
    Status openStartup(const QString &path = startupPath);
    // The table of the `copy`-th copy in the directory of the start-up table `path` (1: `path`).
    static QString copyTablePath(const QString &path, int copy);
    static constexpr int kCopiesPerDirectory = 16;
    // Opens a saved log table by its path, as chosen. The file is checked whole before the log
    // changes: a missing file, one that is not SQLite or is damaged, a table without the log's
    // fields, a schema with anything that could run, a file too large for a log, or one in use by
    // another program fails with a message naming it, and the log stays as it was. The file the
    // log holds is taken up afresh: its records shown again, the pending ones dropped.
    // `LogFileOpen` does the same as long work.
    Status open(const QString &path);
    // At start-up, before a log is open: takes up a run that ended unexpectedly, its log file with the run's records as pending ones,
    // unsaved, kept on in the run's own recovery file. When that log file cannot be opened (another
    // copy holds it), the records come back alone on this copy's start-up table (see
    // `openStartup`), its own records hidden.
    Status restore(const EndedRun &run, const QString &startup = startupPath);
    // Closes the table, the normal end of a run: its pending records are dropped and its recovery
    // file removed.
    void close();
    bool isOpen() const { return m_file.db.isOpen(); }
    const QString &path() const { return m_file.path; }

    std::int64_t count() const { return fileCount() + m_pending.count(); }
    Status append(const LogRecord &record);
    // Deletes every record: the file's records are hidden for the rest of the run, the pending ones
    // dropped with their recovery file, and a new one started.
    Status clear();
    // Writes the records appended in the last second to the recovery file now; it runs by itself
    // a second after the first of them.
    Status commit() { return m_pending.commit(); }

    // Reads up to `n` records from row `first` (0 is the first record), in table order.
    Status read(std::int64_t first, std::int64_t n, std::vector<LogRecord> &out) const;
    // Visits every record in table order.
    Status forEach(const RecordVisit &visit) const;
    // Reads the log table file at `path` without making it the log, for tools that work on saved
    // logs: checked whole as `open` checks it, with the same refusals and reasons, then every record
    // visited in table order.
    static Status readSavedFile(const QString &path, const RecordVisit &visit);

    // Writes every record, pending ones included, as a new log table at `path` (keyed on "Not"),
    // through a temporary file beside it, so a failure leaves any file there as it was. A closed
    // log writes nothing. `TableSave` does the same as long work.
    Status saveAsTable(const QString &path);
    // True when `path` names the file this table was opened from.
    bool isOpenFile(const QString &path) const;
    // True when `path` is a log table that another program holds open, which no save may replace.
    static bool isLockedElsewhere(const QString &path);

    // The log at one moment, for telling later which of its records a save kept.
    struct Mark {
        std::uint64_t run = 0;     // which run of pending records (a new one after opening or emptying)
        std::int64_t pending = 0;  // how many of them there were
    };
    Mark mark() const { return {m_run, m_pending.count()}; }
    // Records logged since the table was opened or emptied, or since the last successful save.
    bool hasUnsavedRecords() const { return m_unsaved; }
    // After a save of the log as it stood at `saved`: the records logged since stay unsaved. The
    // recovery file says so too when none are left, and is then not offered after a crash.
    void markSaved(const Mark &saved);

    // Marks the log as held by long work for as long as it lives: `doing` says what, as in "the log
    // is being saved".
    class Hold {
    public:
        Hold(LogTable &table, const QString &doing);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        LogTable &m_table;
    };
    bool isHeld() const { return !m_heldFor.isEmpty(); }
    // What every command that would change a held log, or start more long work on it, says.
    Status heldStatus() const;

signals:
    void recordAppended(std::int64_t row, const kx::log::LogRecord &record);
    // The whole content changed: opened, closed, emptied, or records dropped by a failed write.
    void contentReset();
    // Records shown were not kept after all: a write failed and those since the last commit are gone.
    // Followed by contentReset().
    void recordsDropped();
    // Records are not kept as they should be, in a message: a write failed (disk full, I/O error),
    // said once until writing works again; or no recovery file could be made, said once until one can.
    void writeFailed(const QString &message);
    // A record was kept again after a write failed.
    void writingResumed();

private:
    friend class LogSnapshot;
    friend class LogFileOpen;
    friend class TableSave;

    // The opened log file and what is known of its records.
    struct File {
        Database db;
        QString path;
        // The log's fields as its table gives them (see `readableLogFields`).
        std::string fields;
        mutable Statement window;
        // Row positions of the file's records: the rowid of every `kStride`-th record, so any row
        // is reached by one indexed look-up and a short skip.
        std::vector<std::int64_t> starts;
        std::int64_t count = 0;
        // The log was emptied: the file's records are not part of it.
        bool hidden = false;
    };
    // The file's records that are part of the log.
    std::int64_t fileCount() const { return m_file.hidden ? 0 : m_file.count; }
    // The start-up table of this copy (see `openStartup`), opened and checked into `file`.
    static Status openStartupFile(const QString &path, File &file);
    // Opens and checks the file at `path` into `file`, from any thread; `progress` counts its records.
    static Status openChecked(const QString &path, File &file, WorkProgress &progress);
    static Status indexRecords(File &file, WorkProgress &progress);
    // Makes `file` the log. The records logged since `carried` (none: nothing) go on into it, as
    // readings that arrived while it was being opened, numbered on from its last record.
    Status takeUp(File &&file, bool hideRecords, std::shared_ptr<RecoveryFile> restored, std::optional<Mark> carried = {});
    // The log's own file again, its records shown and a new run of pending records begun with
    // those logged since `carried`.
    Status takeUpOwnFile(const Mark &carried);
    // The pending records logged since `carried`, to go on in a log taken up anew.
    Status recordsSince(const std::optional<Mark> &carried, std::vector<LogRecord> &since) const;
    // Appends `since` to the log taken up, numbered after its last record.
    Status appendCarried(std::vector<LogRecord> &since);
    Status startPending(bool hideRecords, std::shared_ptr<RecoveryFile> restored);
    void closeQuietly(PendingRecords::End end);
    Status readFile(std::int64_t first, std::int64_t n, std::vector<LogRecord> &out) const;

    File m_file;
    PendingRecords m_pending;
    std::uint64_t m_run = 0;
    bool m_unsaved = false;
    bool m_toldNoRecovery = false;
    QString m_heldFor;
};

} // namespace kx::log
