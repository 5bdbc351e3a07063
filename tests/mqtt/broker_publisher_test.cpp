// SPDX-License-Identifier: GPL-3.0-or-later
// The publisher's thread against a real broker, in this process (so the thread sanitizer sees
// both sides): what the reader queues meanwhile goes out whole and in order, also when the broker
// comes only later, and the queue keeps nothing the broker has. The subscriber's session stays
// with the broker while it is away, so it misses nothing either.

#include "tests/mqtt/test_broker.h"
#include "tests/mqtt/test_subscriber.h"
#include "tools/mqtt/broker_publisher.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using kx::mqtt::BrokerPublisher;
using kx::mqtt::ReadingQueue;

constexpr int kReadings = 1000;

void publishWhileReading(bool brokerFirst)
{
    QTemporaryDir dir;
    kx::test::TestBroker broker(dir.path());
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    kx::test::TestSubscriber subscriber(broker.port(), "lab/pub/reading", "watch-publisher");
    ASSERT_TRUE(subscriber.subscribed(10s));
    if (!brokerFirst)
        broker.stop();
    auto opened = ReadingQueue::open(dir.path().toStdString(), "COM1", "lab/pub", 100'000);
    ASSERT_EQ(opened.index(), 0u) << std::get<std::string>(opened);
    ReadingQueue &queue = *std::get<0>(opened);
    kx::mqtt::BrokerSettings settings;
    settings.url = std::get<kx::mqtt::BrokerUrl>(
        kx::mqtt::parseBrokerUrl("mqtt://127.0.0.1:" + std::to_string(broker.port()) + "/lab/pub"));
    settings.clientId = "publisher-test";

    BrokerPublisher publisher(settings, queue, [](const std::string &) {});
    ASSERT_EQ(publisher.start(5s), std::nullopt);
    for (int i = 0; i < kReadings / 2; ++i) {
        queue.addReading("t", "{\"i\": " + std::to_string(i) + "}");
        publisher.wake();
    }
    if (!brokerFirst) {
        ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    }
    for (int i = kReadings / 2; i < kReadings; ++i) {
        queue.addReading("t", "{\"i\": " + std::to_string(i) + "}");
        publisher.wake();
    }
    EXPECT_EQ(publisher.finish(20s), 0);
    EXPECT_EQ(queue.size(), 0);
    const auto received = subscriber.waitFor(
        [](const auto &r) {
            return !r.empty() && QJsonDocument::fromJson(QByteArray::fromStdString(r.back().payload))["i"].toInt() ==
                                     kReadings - 1;
        },
        30s);
    ASSERT_FALSE(received.empty());
    int expected = 0;
    for (const auto &message : received) {
        const QJsonObject reading = QJsonDocument::fromJson(QByteArray::fromStdString(message.payload)).object();
        ASSERT_EQ(reading["i"].toInt(), expected);
        EXPECT_EQ(reading["seq"].toInt(), expected + 1);
        ++expected;
    }
    EXPECT_EQ(expected, kReadings);
}

TEST(BrokerPublisher, SendsWhatIsQueuedMeanwhileInOrder) { publishWhileReading(true); }

TEST(BrokerPublisher, ABrokerThatComesLaterGetsEverythingQueuedBefore) { publishWhileReading(false); }

} // namespace
