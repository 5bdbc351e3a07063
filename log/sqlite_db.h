// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_mutex;
struct sqlite3_stmt;

namespace kx::log {

// Outcome of a table operation: empty on success, otherwise the message the standard error box
// shows (the table engine's own text where the engine failed), or a piece of long work the user
// cancelled, which has nothing to say.
struct Status {
    QString error;
    bool cancelled = false;
    bool ok() const { return error.isEmpty() && !cancelled; }
};
inline Status workCancelled()
{
    Status s;
    s.cancelled = true;
    return s;
}

// The largest single value any connection reads or writes: no field of a log comes near it, and a
// file holding a larger one fails to be read ("string or blob too big") instead of being loaded
// whole, however large it is.
inline constexpr int kLargestValue = 64 * 1024;

// One SQLite connection, closed with its owner.
class Database {
public:
    Database() = default;
    ~Database();
    Database(Database &&other) noexcept;
    Database &operator=(Database &&other) noexcept;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Whether a symbolic link at the path is followed to its file or refused.
    enum class Links { Follow, Refuse };
    // On every connection nothing the file holds can run code, and no value larger than
    // kLargestValue is read or written.
    //
    // Opens the file at `path`; `create` makes a missing file, otherwise a missing file fails. The
    // connection may be used from several threads (a worker reads the log's pending records through
    // the connection the window logs on): every call takes the connection's own lock.
    Status open(const QString &path, bool create, Links links = Links::Follow);
    // The worker's connections below name files the log knows by their real names (`fileName`, a
    // scratch file of its own): a symbolic link put in their place is refused, and so is one at a
    // file attached to them.
    //
    // For one thread: opens the file at `path` to read it without taking any lock. Only for a file
    // that nothing writes while it is read, such as the log's own, which its connection holds
    // locked for the run and never writes.
    Status openToRead(const QString &path);
    // For one thread: opens the file at `path`, which exists, to write it, and files may be
    // attached to it to be read as `openToRead` does (`attachToRead`).
    Status openToWrite(const QString &path);
    // Attaches the file at `path` as `schema`, to be read without taking any lock; outside a
    // transaction.
    Status attachToRead(const QString &path, const char *schema);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Runs statements that return no rows.
    Status exec(std::string_view sql);
    // True between BEGIN and the COMMIT or ROLLBACK that ends it, or the failure that undid it.
    bool inTransaction() const;
    // Rows the last statement that wrote inserted, changed or deleted.
    std::int64_t changes() const;
    Status lastError() const;
    // The file of the main database as the engine found it, every link on the way followed.
    QString fileName() const;
    sqlite3 *handle() const { return m_db; }
    // Makes a running statement stop with "interrupted" soon after `stop` turns true; null: never.
    // The flag must outlive its use.
    void interruptWhen(const std::atomic<bool> *stop);

    // Holds the connection for a run of calls, so no other thread's call comes between them.
    class Lock {
    public:
        explicit Lock(const Database &db);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        sqlite3_mutex *m_mutex;
    };

private:
    Status openWith(const QByteArray &name, int flags, Links links);

    sqlite3 *m_db = nullptr;
};

// One prepared statement; columns and parameters are numbered as in SQLite (parameters from 1,
// columns from 0).
class Statement {
public:
    Statement() = default;
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Status prepare(const Database &db, std::string_view sql);

    void bind(int index, std::int64_t value);
    void bind(int index, double value);
    void bind(int index, const QString &value);
    void bindNull(int index);
    // Text that is UTF-8 already, bound without a round trip through QString.
    void bindUtf8(int index, std::string_view value);

    // Advances to the next row: true while a row is there; a failure ends the rows and is kept in
    // `status()`.
    bool step();
    // Runs a statement that returns no rows and makes it ready to run again.
    Status run();
    void reset();
    const Status &status() const { return m_status; }

    std::int64_t integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    std::string utf8(int column) const;
    // The same bytes without a copy, valid until the row moves on.
    std::string_view utf8View(int column) const;
    // What the column holds, without converting it.
    enum class Kind { Integer = 1, Real, Text, Blob, Null };
    Kind kind(int column) const;
    // The size of a text or blob value in bytes.
    int bytes(int column) const;

private:
    friend class StoredRows;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    Status m_status;
};

// Rows of one statement kept beyond them as they are stored, every value of its own type, to be
// bound to another statement's parameters later: a copy between two connections.
class StoredRows {
public:
    explicit StoredRows(int columns) : m_columns(columns) {}
    // Keeps the current row of `row`.
    void keep(const Statement &row);
    std::size_t size() const { return m_cells.size() / std::size_t(m_columns); }
    // Binds kept row `index` to the parameters of `into`, from 1.
    void bindRow(std::size_t index, Statement &into) const;
    void clear();

private:
    struct Cell {
        int type;
        std::int64_t integer;
        double real;
        std::size_t offset; // of the text or blob in m_bytes
        std::size_t length;
    };
    int m_columns;
    std::vector<Cell> m_cells;
    std::string m_bytes;
};

} // namespace kx::log
