// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/sqlite_db.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QUrl>

#include <utility>

namespace kx::log {

// kind() casts the engine's type code straight to Kind, which holds only while these values agree.
static_assert(int(Statement::Kind::Integer) == SQLITE_INTEGER && int(Statement::Kind::Real) == SQLITE_FLOAT
              && int(Statement::Kind::Text) == SQLITE_TEXT && int(Statement::Kind::Blob) == SQLITE_BLOB
              && int(Statement::Kind::Null) == SQLITE_NULL);

namespace {

// Every connection is set up as for a file from anywhere, since a log the user opens may be one:
// nothing stored in a file runs (no triggers, views, extensions, or functions and virtual tables
// used by its schema), and its schema cannot be written. A misspelt "field" must fail, not
// quietly become a text constant.
constexpr std::pair<int, int> kConnectionSettings[] = {
    {SQLITE_DBCONFIG_DEFENSIVE, 1},          {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
    {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},     {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
    {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0}, {SQLITE_DBCONFIG_DQS_DML, 0},
    {SQLITE_DBCONFIG_DQS_DDL, 0},
};

} // namespace

// The file as a URI that reads it as unchanging: no locks taken, no journal looked at. Closing such
// a connection keeps the locks this process holds on the file through another one: the engine
// closes its descriptor only when none are left.
static QByteArray lockFreeUri(const QString &path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
}

static Status engineError(sqlite3 *db)
{
    // A null handle is what the engine leaves when it could not allocate a connection at all.
    return {QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory")};
}

Database::~Database()
{
    close();
}

// The source is left without a connection, so its destructor closes nothing.
Database::Database(Database &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
{
}

Database &Database::operator=(Database &&other) noexcept
{
    if (this != &other) {
        // The connection held so far is closed before another is taken over; a move to itself is
        // skipped, which would otherwise close the connection it keeps.
        close();
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

Status Database::open(const QString &path, bool create, Links links)
{
    // Serialized mode (FULLMUTEX) lets several threads share this connection; the path is a plain
    // file name here, not a URI.
    return openWith(path.toUtf8(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (create ? SQLITE_OPEN_CREATE : 0),
                    links);
}

Status Database::openToRead(const QString &path)
{
    // The URI flag is needed so that "?immutable=1" is read as a parameter and not as part of the
    // file name.
    return openWith(lockFreeUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, Links::Refuse);
}

Status Database::openToWrite(const QString &path)
{
    // No CREATE flag, so a missing file fails. The URI flag also makes the engine read the names
    // given to ATTACH as URIs, which attachToRead relies on.
    return openWith(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded(),
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, Links::Refuse);
}

Status Database::attachToRead(const QString &path, const char *schema)
{
    Statement attach;
    // Only the schema name is written into the SQL, so it must be a plain name; the path is bound
    // as ?1, where quotes in it cannot break the statement.
    if (Status s = attach.prepare(*this, std::string("ATTACH DATABASE ?1 AS ") + schema); !s.ok())
        return s;
    // The encoded URL is ASCII, so Latin-1 loses nothing.
    attach.bind(1, QString::fromLatin1(lockFreeUri(path)));
    return attach.run();
}

Status Database::openWith(const QByteArray &name, int flags, Links links)
{
    // Reopening replaces the earlier connection.
    close();
    if (links == Links::Refuse)
        flags |= SQLITE_OPEN_NOFOLLOW;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The message is taken before the handle the failed open may have left is closed.
        Status failed = engineError(db);
        sqlite3_close(db);
        return failed;
    }
    // Applied on each connection before it is stored; a setting the engine does not know fails
    // without stopping the open.
    for (const auto &[option, value] : kConnectionSettings)
        sqlite3_db_config(db, option, value, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kLargestValue);
    m_db = db;
    return {};
}

void Database::close()
{
    // Every statement is finalised by its owner first, so this close always succeeds.
    if (m_db)
        sqlite3_close(std::exchange(m_db, nullptr));
}

Status Database::exec(std::string_view sql)
{
    const std::string text(sql);
    // sqlite3_exec needs NUL-terminated text, which a string_view need not be; it runs each
    // statement in the text in turn.
    if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return engineError(m_db);
    return {};
}

bool Database::inTransaction() const
{
    // The engine leaves autocommit mode only while a transaction is open; a closed connection is
    // never in one.
    return m_db && !sqlite3_get_autocommit(m_db);
}

std::int64_t Database::changes() const
{
    return sqlite3_changes64(m_db);
}

QString Database::fileName() const
{
    const char *name = m_db ? sqlite3_db_filename(m_db, "main") : nullptr;
    // A null name becomes an empty QString.
    return name ? QString::fromUtf8(name) : QString();
}

Status Database::lastError() const
{
    return engineError(m_db);
}

void Database::interruptWhen(const std::atomic<bool> *stop)
{
    if (!m_db)
        return;
    // Looked at every thousand steps of the engine's machine: a few microseconds.
    constexpr int kSteps = 1000;
    // The handler returning 1 makes the engine interrupt the running statement; the lambda has no
    // captures, so unary + turns it into the plain function pointer the engine takes.
    const auto stopped = [](void *flag) { return static_cast<const std::atomic<bool> *>(flag)->load() ? 1 : 0; };
    // A null flag removes the handler (0 steps, null callback). The flag is only loaded, so
    // casting away const changes nothing.
    sqlite3_progress_handler(m_db, stop ? kSteps : 0, stop ? +stopped : nullptr,
                             const_cast<std::atomic<bool> *>(stop));
}

// The connection's own mutex, which the engine also takes in each call, so holding it keeps other
// threads' calls out between these ones.
Database::Lock::Lock(const Database &db)
    : m_mutex(sqlite3_db_mutex(db.handle()))
{
    sqlite3_mutex_enter(m_mutex);
}

Database::Lock::~Lock()
{
    sqlite3_mutex_leave(m_mutex);
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_status(std::move(other.m_status))
{
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_status = std::move(other.m_status);
    }
    return *this;
}

Status Statement::prepare(const Database &db, std::string_view sql)
{
    // A Statement can be prepared again; the earlier statement is finalised first, and any status
    // kept from it is dropped.
    sqlite3_finalize(std::exchange(m_stmt, nullptr));
    m_db = db.handle();
    m_status = {};
    // The length is passed, so the text need not end in NUL; only its first statement is prepared.
    // After a failure m_stmt stays null.
    if (sqlite3_prepare_v2(m_db, sql.data(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK) {
        m_stmt = nullptr;
        m_status = engineError(m_db);
    }
    return m_status;
}

void Statement::bind(int index, std::int64_t value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

void Statement::bind(int index, double value)
{
    sqlite3_bind_double(m_stmt, index, value);
}

void Statement::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes, since utf8 is gone when this returns.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
}

void Statement::bindUtf8(int index, std::string_view value)
{
    sqlite3_bind_text(m_stmt, index, value.data(), int(value.size()), SQLITE_TRANSIENT);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // SQLITE_DONE ends the rows with the status untouched; any other code is kept as the failure.
    if (rc != SQLITE_DONE)
        m_status = engineError(m_db);
    return false;
}

Status Statement::run()
{
    m_status = {};
    // Only one step is taken, so a statement that returns rows yields at most its first row here.
    step();
    // The reset makes the statement ready to run again; its bindings stay, unlike with reset().
    sqlite3_reset(m_stmt);
    return m_status;
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    // Every parameter goes back to NULL as well as the statement to its start.
    sqlite3_clear_bindings(m_stmt);
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

Statement::Kind Statement::kind(int column) const
{
    return Kind(sqlite3_column_type(m_stmt, column));
}

int Statement::bytes(int column) const
{
    return sqlite3_column_bytes(m_stmt, column);
}

QString Statement::text(int column) const
{
    // The text is asked for before its byte count, so the count is of the UTF-8 form; a NULL value
    // gives a null pointer and 0 bytes, so an empty string.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_stmt, column));
}

std::string Statement::utf8(int column) const
{
    return std::string(utf8View(column));
}

std::string_view Statement::utf8View(int column) const
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return bytes ? std::string_view(bytes, std::size_t(sqlite3_column_bytes(m_stmt, column))) : std::string_view();
}

void StoredRows::keep(const Statement &row)
{
    for (int column = 0; column < m_columns; ++column) {
        // Cells are kept row after row, each with its own type; text and blobs go into one shared
        // byte string at the offset recorded here. A row (7, "ab", NULL) adds three cells and two
        // bytes.
        Cell cell{sqlite3_column_type(row.m_stmt, column), 0, 0, m_bytes.size(), 0};
        switch (cell.type) {
        case SQLITE_INTEGER: cell.integer = sqlite3_column_int64(row.m_stmt, column); break;
        case SQLITE_FLOAT: cell.real = sqlite3_column_double(row.m_stmt, column); break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const auto *bytes = static_cast<const char *>(cell.type == SQLITE_TEXT
                                                              ? static_cast<const void *>(sqlite3_column_text(row.m_stmt, column))
                                                              : sqlite3_column_blob(row.m_stmt, column));
            cell.length = std::size_t(sqlite3_column_bytes(row.m_stmt, column));
            // An empty text or blob can come back as a null pointer; it is kept as zero bytes.
            m_bytes.append(bytes ? bytes : "", cell.length);
            break;
        }
        default: break;
        }
        m_cells.push_back(cell);
    }
}

void StoredRows::bindRow(std::size_t index, Statement &into) const
{
    for (int column = 0; column < m_columns; ++column) {
        // Row-major: with 3 columns, row 2's column 1 is cell 2 × 3 + 1 = 7.
        const Cell &cell = m_cells[index * std::size_t(m_columns) + std::size_t(column)];
        const char *bytes = m_bytes.data() + cell.offset;
        const int parameter = column + 1;
        switch (cell.type) {
        case SQLITE_INTEGER: sqlite3_bind_int64(into.m_stmt, parameter, cell.integer); break;
        case SQLITE_FLOAT: sqlite3_bind_double(into.m_stmt, parameter, cell.real); break;
        // SQLITE_STATIC binds pointers into m_bytes without copying, so these rows must not be
        // changed, cleared or destroyed until `into` has run or been bound again; keep() can move
        // m_bytes.
        case SQLITE_TEXT: sqlite3_bind_text(into.m_stmt, parameter, bytes, int(cell.length), SQLITE_STATIC); break;
        case SQLITE_BLOB: sqlite3_bind_blob(into.m_stmt, parameter, bytes, int(cell.length), SQLITE_STATIC); break;
        // NULL and any type not listed are bound as NULL.
        default: sqlite3_bind_null(into.m_stmt, parameter); break;
        }
    }
}

void StoredRows::clear()
{
    m_cells.clear();
    m_bytes.clear();
}

} // namespace kx::log
