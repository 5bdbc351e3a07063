#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kx::log {

// Outcome of a table operation: empty on success, otherwise the message the standard error box
// shows (the table engine's own text where the engine failed).
struct Status {
    QString error;
    bool ok() const { return error.isEmpty(); }
};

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
    // Opens the file at `path`; `create` makes a missing file, otherwise a missing file fails.
    // Nothing the file holds can run code, and no value larger than kLargestValue is read.
    Status open(const QString &path, bool create, Links links = Links::Follow);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Runs statements that return no rows.
    Status exec(std::string_view sql);
    // True between BEGIN and the COMMIT or ROLLBACK that ends it, or the failure that undid it.
    bool inTransaction() const;
    Status lastError() const;
    sqlite3 *handle() const { return m_db; }

private:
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
    // What the column holds, without converting it.
    enum class Kind { Integer = 1, Real, Text, Blob, Null };
    Kind kind(int column) const;
    // The size of a text or blob value in bytes.
    int bytes(int column) const;

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    Status m_status;
};

} // namespace kx::log
