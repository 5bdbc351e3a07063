// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/unique_fd.h"
#include "log/sqlite_db.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kx::mqtt {

// What a queued message is; the name of the topic below the prefix it goes to says where.
enum class Topic {
    Reading = 0, // to "reading"
    Error = 1,   // a frame that failed, to "error"
    Notice = 2,  // about the queue itself, to "error"; never pushed out by a full queue
};
std::string_view topicName(Topic topic);

struct QueuedMessage {
    std::int64_t id = 0; // rises with every message added, never reused
    Topic topic = Topic::Reading;
    std::string payload;
};

// What adding a message did.
struct Added {
    std::int64_t seq = 0;       // the reading's number; 0 for other messages
    bool droppedOldest = false; // the queue was full: its oldest message made room
    std::optional<std::string> error; // nothing was added: the file could not be written
};

// The store-and-forward queue of one port and topic prefix: an SQLite file in the state directory
// that keeps every message until the broker has acknowledged it, so that readings outlive a broker
// outage and the decoder itself. It also keeps the next reading number, so that numbers go on
// across runs. Its decoder holds it locked (flock) while it runs; the kernel drops the lock with
// the process, however that ends. The reader of the port adds messages while the broker's thread
// takes and removes them, so every operation is safe from any thread.
class ReadingQueue {
public:
    // The queue of PORT ("" when reading a file) and PREFIX in DIRECTORY, which is made when
    // missing, holding at most LIMIT messages; or the message why it cannot be opened.
    static std::variant<std::unique_ptr<ReadingQueue>, std::string> open(const std::string &directory,
                                                                       std::string_view port,
                                                                       std::string_view prefix, std::int64_t limit);
    ~ReadingQueue();
    ReadingQueue(const ReadingQueue &) = delete;
    ReadingQueue &operator=(const ReadingQueue &) = delete;

    const std::string &path() const { return path_; }
    std::int64_t limit() const { return limit_; }

    // A reading: BODY, a JSON object, with its number "seq" and TIME put in front.
    Added addReading(std::string_view time, std::string_view body);
    // Any other message, as it stands. Notices do not count against the limit.
    Added add(Topic topic, std::string_view payload);

    // Up to COUNT messages after message AFTER, oldest first.
    std::vector<QueuedMessage> after(std::int64_t after, std::size_t count);
    // The id of the newest message ever added.
    std::int64_t newestId();
    // The broker has the message.
    void remove(std::int64_t id);
    std::int64_t size();

    // Forces what was added and removed since the last call to the disk, and gives most of the
    // space of an emptied queue back to the file system.
    void sync();

private:
    ReadingQueue() = default;
    std::optional<std::string> openFile(const std::string &path, std::string_view port, std::string_view prefix);
    Added insert(Topic topic, std::string_view payload, bool numbered);

    // Guards the connection, its statements and the counters below.
    std::mutex mutex_;
    std::string path_;
    std::int64_t limit_ = 0;
    link::UniqueFd lock_;
    log::Database db_;
    log::Statement insert_, countUnnumbered_, dropOldest_, select_, remove_;
    std::int64_t size_ = 0;
    std::int64_t notices_ = 0; // of them
    std::int64_t unnumbered_ = 0; // messages ever added that are no reading
    std::int64_t newestId_ = 0;   // of every message ever added
    bool dirty_ = false;
};

} // namespace kx::mqtt
