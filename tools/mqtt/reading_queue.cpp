// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/mqtt/reading_queue.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace kx::mqtt {

namespace {

constexpr std::string_view kTopicNames[] = {"reading", "error", "error"};

// An emptied queue keeps this many free pages (some megabytes) for the next outage, and hands the
// rest back to the file system.
constexpr std::int64_t kFreePagesKept = 1024;

// Incremental vacuum lets an emptied queue hand back the space a long outage took.
constexpr const char *kSchema =
    "PRAGMA auto_vacuum=INCREMENTAL;"
    "CREATE TABLE IF NOT EXISTS message (id INTEGER PRIMARY KEY AUTOINCREMENT, topic INTEGER NOT NULL,"
    " payload TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS queue (port TEXT NOT NULL, prefix TEXT NOT NULL, unnumbered INTEGER NOT NULL);";

std::string fileName(std::string_view port, std::string_view prefix)
{
    const QByteArray key = QByteArray(port.data(), qsizetype(port.size())) + '\n' +
                           QByteArray(prefix.data(), qsizetype(prefix.size()));
    return "mqtt-" + QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16).toStdString() + ".db";
}

std::optional<std::string> failed(const log::Status &status)
{
    if (status.ok())
        return std::nullopt;
    return status.error.toStdString();
}

} // namespace

std::string_view topicName(Topic topic) { return kTopicNames[static_cast<int>(topic)]; }

std::variant<std::unique_ptr<ReadingQueue>, std::string> ReadingQueue::open(const std::string &directory,
                                                                           std::string_view port,
                                                                           std::string_view prefix, std::int64_t limit)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The readings are the user's own: nobody else reads the directory.
    if (!fs::exists(directory, error) && fs::create_directories(directory, error))
        fs::permissions(directory, fs::perms::owner_all, error);
    std::unique_ptr<ReadingQueue> queue(new ReadingQueue);
    queue->path_ = (fs::path(directory) / fileName(port, prefix)).string();
    queue->limit_ = limit;
    if (std::optional<std::string> why = queue->openFile(queue->path_, port, prefix))
        return "cannot open the queue " + queue->path_ + ": " + *why;
    return queue;
}

ReadingQueue::~ReadingQueue()
{
    // Statements first: the connection closes only without them.
    insert_ = {};
    countUnnumbered_ = {};
    dropOldest_ = {};
    select_ = {};
    remove_ = {};
    db_.close();
}

std::optional<std::string> ReadingQueue::openFile(const std::string &path, std::string_view port,
                                                  std::string_view prefix)
{
    lock_ = link::UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock_.valid())
        return std::strerror(errno);
    if (::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? "another decoder of the same port and prefix is using it" : std::strerror(errno);
    if (auto why = failed(db_.open(QString::fromStdString(path), true)))
        return why;
    // WAL without a sync at every commit: a killed decoder loses nothing, and sync() puts the
    // readings on the disk once a second against a power cut. The exclusive lock keeps the
    // shared-memory index in the process, no file beside the queue.
    if (auto why = failed(db_.exec("PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL")))
        return why;
    if (auto why = failed(db_.exec(kSchema)))
        return why;

    log::Statement about;
    if (auto why = failed(about.prepare(db_, "SELECT unnumbered FROM queue")))
        return why;
    if (about.step()) {
        unnumbered_ = about.integer(0);
    } else {
        log::Statement first;
        if (auto why = failed(first.prepare(db_, "INSERT INTO queue VALUES (?1, ?2, 0)")))
            return why;
        first.bindUtf8(1, port);
        first.bindUtf8(2, prefix);
        if (auto why = failed(first.run()))
            return why;
    }
    log::Statement count;
    if (auto why = failed(count.prepare(db_, "SELECT count(*), count(*) FILTER (WHERE topic = 2),"
                                             " (SELECT coalesce(max(seq), 0) FROM sqlite_sequence WHERE name = 'message')"
                                             " FROM message")))
        return why;
    if (!count.step())
        return failed(count.status()).value_or("the queue cannot be counted");
    size_ = count.integer(0);
    notices_ = count.integer(1);
    newestId_ = count.integer(2);

    const struct {
        log::Statement &statement;
        const char *sql;
    } statements[] = {
        {insert_, "INSERT INTO message (id, topic, payload) VALUES (?1, ?2, ?3)"},
        {countUnnumbered_, "UPDATE queue SET unnumbered = unnumbered + 1"},
        {dropOldest_, "DELETE FROM message WHERE id = (SELECT min(id) FROM message WHERE topic != 2)"},
        {select_, "SELECT id, topic, payload FROM message WHERE id > ?1 ORDER BY id LIMIT ?2"},
        {remove_, "DELETE FROM message WHERE id = ?1 RETURNING topic"},
    };
    for (const auto &s : statements)
        if (auto why = failed(s.statement.prepare(db_, s.sql)))
            return why;
    return std::nullopt;
}

Added ReadingQueue::insert(Topic topic, std::string_view payload, bool numbered)
{
    Added added;
    const auto undo = [&](const log::Status &status) {
        db_.exec("ROLLBACK");
        added.error = status.error.toStdString();
        return added;
    };
    if (log::Status s = db_.exec("BEGIN"); !s.ok())
        return undo(s);
    if (topic != Topic::Notice && size_ - notices_ >= limit_) {
        if (log::Status s = dropOldest_.run(); !s.ok())
            return undo(s);
        added.droppedOldest = sqlite3_changes(db_.handle()) > 0;
    }
    // Ids rise by one and are never reused (AUTOINCREMENT), so this is the id SQLite would give.
    const std::int64_t id = newestId_ + 1;
    insert_.bind(1, id);
    insert_.bind(2, std::int64_t(topic));
    insert_.bindUtf8(3, payload);
    if (log::Status s = insert_.run(); !s.ok())
        return undo(s);
    // Readings are numbered by their id less the messages before them that are none, which are
    // rare: no reading writes more than its own row.
    if (!numbered) {
        if (log::Status s = countUnnumbered_.run(); !s.ok())
            return undo(s);
    }
    if (log::Status s = db_.exec("COMMIT"); !s.ok())
        return undo(s);
    if (numbered)
        added.seq = id - unnumbered_;
    else
        ++unnumbered_;
    size_ += 1 - (added.droppedOldest ? 1 : 0);
    notices_ += topic == Topic::Notice;
    newestId_ = id;
    dirty_ = true;
    return added;
}

Added ReadingQueue::addReading(std::string_view time, std::string_view body)
{
    std::lock_guard lock(mutex_);
    std::string payload = "{\"seq\": " + std::to_string(newestId_ + 1 - unnumbered_) + ", \"time\": \"";
    payload += time;
    payload += '"';
    // BODY's own fields follow, if it has any.
    body.remove_prefix(std::min<std::size_t>(1, body.size()));
    payload += body.starts_with('}') ? "" : ", ";
    payload += body;
    return insert(Topic::Reading, payload, true);
}

Added ReadingQueue::add(Topic topic, std::string_view payload)
{
    std::lock_guard lock(mutex_);
    return insert(topic, payload, false);
}

std::vector<QueuedMessage> ReadingQueue::after(std::int64_t after, std::size_t count)
{
    std::lock_guard lock(mutex_);
    std::vector<QueuedMessage> messages;
    select_.bind(1, after);
    select_.bind(2, std::int64_t(count));
    while (select_.step())
        messages.push_back({select_.integer(0), static_cast<Topic>(select_.integer(1)), select_.utf8(2)});
    select_.reset();
    return messages;
}

std::int64_t ReadingQueue::newestId()
{
    std::lock_guard lock(mutex_);
    return newestId_;
}

void ReadingQueue::remove(std::int64_t id)
{
    std::lock_guard lock(mutex_);
    remove_.bind(1, id);
    // A removal that fails leaves the message to be sent again: a duplicate, never a loss.
    if (remove_.step()) {
        --size_;
        notices_ -= remove_.integer(0) == std::int64_t(Topic::Notice);
        dirty_ = true;
        remove_.step();
    }
    remove_.reset();
}

std::int64_t ReadingQueue::size()
{
    std::lock_guard lock(mutex_);
    return size_;
}

void ReadingQueue::sync()
{
    std::lock_guard lock(mutex_);
    if (dirty_) {
        // The commits since the last sync sit in the write-ahead log; forcing it to the disk is
        // enough, as SQLite replays the log at the next open.
        link::UniqueFd wal(::open((path_ + "-wal").c_str(), O_RDWR | O_CLOEXEC));
        if (wal.valid())
            ::fdatasync(wal.get());
        dirty_ = false;
    }
    if (size_ > 0)
        return;
    log::Statement free;
    if (!free.prepare(db_, "PRAGMA freelist_count").ok() || !free.step())
        return;
    const std::int64_t spare = free.integer(0) - kFreePagesKept;
    free = {};
    if (spare > 0)
        db_.exec("PRAGMA incremental_vacuum(" + std::to_string(spare) + "); PRAGMA wal_checkpoint(TRUNCATE)");
}

} // namespace kx::mqtt
