// SPDX-License-Identifier: GPL-3.0-or-later
// The queue on the disk: numbers go on across runs, a full queue drops its oldest, the broker's
// acknowledgement removes, and a second decoder of the same port and prefix is kept out.

#include "tools/mqtt/reading_queue.h"
#include "log/moment_text.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using kx::mqtt::ReadingQueue;
using kx::mqtt::Topic;

// Opens the queue kept for port COM1 and PREFIX in the test's directory. An error string from open
// becomes a test failure plus a null pointer, so each caller checks the result with ASSERT_TRUE
// before using it.
std::unique_ptr<ReadingQueue> openQueue(const QTemporaryDir &dir, std::int64_t limit, const char *prefix = "lab/a")
{
    auto opened = ReadingQueue::open(dir.path().toStdString(), "COM1", prefix, limit);
    if (auto *error = std::get_if<std::string>(&opened))
        ADD_FAILURE() << *error;
    // Alternative 0 of the variant holds the queue; any other alternative is the error already
    // reported above.
    return opened.index() == 0 ? std::move(std::get<0>(opened)) : nullptr;
}

// Reads the "seq" of up to 1000 messages after id 0, in the order after() hands them out. A
// message that has no seq, such as a notice, reads as 0.
std::vector<std::int64_t> seqs(ReadingQueue &queue)
{
    std::vector<std::int64_t> numbers;
    for (const auto &message : queue.after(0, 1000))
        numbers.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(message.payload)).object()["seq"].toInteger());
    return numbers;
}

// The first run numbers readings 1, 2 and 3, then removes the oldest. On reopening, numbering must
// go on at 4, not at the count left (2) plus one.
TEST(ReadingQueue, ReadingsAreNumberedOnAcrossRunsAndKeepTheirBody)
{
    QTemporaryDir dir;
    {
        auto queue = openQueue(dir, 100);
        ASSERT_TRUE(queue);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(queue->addReading("2024-05-17T14:03:09.250+02:00", R"({"frame": "123452101DA", "error": null})").seq, i);
        // after(0, 1) gives the oldest message, reading 1, so readings 2 and 3 stay on the disk.
        queue->remove(queue->after(0, 1).front().id);
    }
    auto queue = openQueue(dir, 100);
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->size(), 2);
    EXPECT_EQ(queue->addReading("t", "{}").seq, 4);
    const auto messages = queue->after(0, 10);
    ASSERT_EQ(messages.size(), 3u);
    // The stored payload puts seq and time first, then the body's own fields in the order they
    // were given.
    EXPECT_EQ(messages[0].payload,
              R"({"seq": 2, "time": "2024-05-17T14:03:09.250+02:00", "frame": "123452101DA", "error": null})");
    // Even an empty body "{}" gets its seq and time.
    EXPECT_EQ(messages[2].payload, R"({"seq": 4, "time": "t"})");
    // Another prefix on the same port is another queue, numbered from 1.
    auto other = openQueue(dir, 100, "lab/b");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->addReading("t", "{}").seq, 1);
}

TEST(ReadingQueue, AFullQueueDropsItsOldestAndTakesMessagesInOrder)
{
    QTemporaryDir dir;
    auto queue = openQueue(dir, 5);
    ASSERT_TRUE(queue);
    int dropped = 0;
    for (int i = 0; i < 8; ++i)
        dropped += queue->addReading("t", "{}").droppedOldest;
    // With a limit of 5, eight readings drop three, readings 1 to 3, which leaves 4 to 8.
    EXPECT_EQ(dropped, 3);
    EXPECT_EQ(queue->size(), 5);
    EXPECT_EQ(seqs(*queue), (std::vector<std::int64_t>{4, 5, 6, 7, 8}));
    // An error message added to a full queue also drops the oldest, reading 4.
    EXPECT_TRUE(queue->add(Topic::Error, R"({"error": "x"})").droppedOldest);
    const auto messages = queue->after(0, 10);
    EXPECT_EQ(messages.back().topic, Topic::Error);
    EXPECT_EQ(messages.back().id, queue->newestId());
    // Taken in pieces after the last one handed over, as the publisher does.
    EXPECT_EQ(queue->after(messages[1].id, 2).front().id, messages[2].id);

    // A notice about the queue is kept whole and takes no reading's place.
    EXPECT_FALSE(queue->add(Topic::Notice, R"({"dropped": 4})").droppedOldest);
    // Each of readings 9 to 14 drops one message: readings 5 to 8, then the error, then reading 9
    // itself, because the notice is passed over. That leaves the notice and readings 10 to 14, six
    // messages against a limit of 5.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(queue->addReading("t", "{}").droppedOldest);
    EXPECT_EQ(queue->size(), 6);
    EXPECT_EQ(queue->after(0, 1).front().topic, Topic::Notice);
    queue->remove(queue->after(0, 1).front().id);
    EXPECT_EQ(seqs(*queue), (std::vector<std::int64_t>{10, 11, 12, 13, 14}));
}

TEST(ReadingQueue, ASecondDecoderOfTheSamePortAndPrefixIsKeptOut)
{
    QTemporaryDir dir;
    auto first = openQueue(dir, 10);
    ASSERT_TRUE(first);
    // The first queue is still open, so this open must be refused with an error string rather than
    // give a queue.
    const auto second = ReadingQueue::open(dir.path().toStdString(), "COM1", "lab/a", 10);
    ASSERT_TRUE(std::holds_alternative<std::string>(second));
    EXPECT_NE(std::get<std::string>(second).find("another decoder of the same port and prefix"), std::string::npos);
    // Closing the first queue releases its hold, so the open that follows succeeds.
    first.reset();
    EXPECT_TRUE(openQueue(dir, 10));
}

TEST(ReadingTime, LocalTimeWithMillisecondsAndOffset)
{
    const struct {
        const char *zone;
        const char *text;
    } cases[] = {
        {"UTC0", "2024-05-17T12:03:09.025+00:00"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "2024-05-17T14:03:09.025+02:00"},
        {"<-0330>3:30", "2024-05-17T08:33:09.025-03:30"},
    };
    // By the first case, this instant is 12:03:09.025 UTC. The other two zones shift it by +02:00
    // and -03:30.
    const auto when = std::chrono::system_clock::time_point(std::chrono::milliseconds(1715947389025));
    const char *saved = std::getenv("TZ");
    // The value is copied because the storage getenv returns may change once setenv runs.
    const std::string before = saved ? saved : "";
    for (const auto &c : cases) {
        setenv("TZ", c.zone, 1);
        // tzset makes the local-time conversion pick up the TZ just set; without it, an older zone
        // could be used.
        tzset();
        EXPECT_EQ(kx::log::momentText(when), c.text) << c.zone;
    }
    // Puts TZ back as it was, or unsets it if it was absent, so later tests in the same process
    // see the original zone.
    if (saved)
        setenv("TZ", before.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
