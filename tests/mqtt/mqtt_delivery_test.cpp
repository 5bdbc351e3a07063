// SPDX-License-Identifier: GPL-3.0-or-later
// The headless decoder publishing to Debian's mosquitto on the loopback address: a live stream
// arrives whole and in order, through a broker restart and a killed decoder, and a full queue
// gives up its oldest readings and says so.

#include "tests/mqtt/publishing_rig.h"
#include "tests/support/simulator.h"

#include <algorithm>
#include <thread>

namespace {

using namespace kx::test;

TEST(MqttBroker, EveryReadingOfALiveStreamArrivesInOrderWithRisingNumbers)
{
    Bench bench("lab/live");
    ASSERT_TRUE(bench.open());
    Decoder decoder(bench.state());
    {
        Simulator sim(KX52B_SIM, {"--family", "five-digit", "--fast"}, bench.dir.path() + "/sim.log");
        ASSERT_EQ(decoder.run({"--port", sim.port(), "--frames", "200", "--seconds", "30", "--mqtt", bench.url}), 0)
            << decoder.err().toStdString();
    }
    const std::vector<QJsonObject> lines = decoder.lines();
    ASSERT_EQ(lines.size(), 200u);
    const auto received = bench.subscriber->waitFor(
        [](const auto &r) { return on(r, "lab/live/status").size() >= 2 && on(r, "lab/live/reading").size() >= 200; }, 30s);
    const std::vector<QJsonObject> readings = on(received, "lab/live/reading");
    EXPECT_EQ(readings.size(), 200u) << "a first connection delivers each reading once";
    expectPublished(readings, lines);

    // Online while it ran, offline once it ended; the newest reading stays for later subscribers.
    std::vector<std::string> status;
    for (const Received &r : received)
        if (r.topic == "lab/live/status")
            status.push_back(r.payload);
    EXPECT_EQ(status, (std::vector<std::string>{"online", "offline"}));
    TestSubscriber later(bench.broker.port(), "lab/live/+", "watch-later");
    const auto retained = later.waitFor([](const auto &r) { return r.size() >= 2; }, 10s);
    ASSERT_EQ(on(retained, "lab/live/last").size(), 1u);
    EXPECT_EQ(on(retained, "lab/live/last")[0], readings.back());
    ASSERT_EQ(on(retained, "lab/live/status").size(), 1u);
    EXPECT_TRUE(retained[0].retained && retained[1].retained);
}

TEST(MqttBroker, ABrokerStoppedForSecondsMidStreamLosesNothing)
{
    Bench bench("lab/outage");
    ASSERT_TRUE(bench.open());
    // The meter at its line rate, some twenty readings a second.
    Simulator sim(KX52B_SIM, {"--family", "five-digit", "--baud", "2400", "--interval", "0"},
                  bench.dir.path() + "/sim.log");
    Decoder decoder(bench.state());
    decoder.start({"--port", sim.port(), "--seconds", "12", "--mqtt", bench.url});
    bench.subscriber->waitFor([](const auto &r) { return on(r, "lab/outage/reading").size() >= 20; }, 10s);
    bench.broker.stop();
    std::this_thread::sleep_for(4s); // the outage itself
    ASSERT_TRUE(bench.broker.start()) << bench.broker.log().toStdString();
    ASSERT_EQ(decoder.finish(), 0) << decoder.err().toStdString();

    const std::vector<QJsonObject> lines = decoder.lines();
    ASSERT_GT(lines.size(), 120u);
    const auto received = bench.subscriber->waitFor(
        [&](const auto &r) { return distinctReadings(r, "lab/outage/reading") >= lines.size(); }, 30s);
    const std::vector<QJsonObject> readings = firstOfEach(on(received, "lab/outage/reading"));
    EXPECT_EQ(readings.size(), lines.size());
    expectPublished(readings, lines);
    const QByteArray err = decoder.err();
    EXPECT_TRUE(err.contains("until the broker takes them")) << err.toStdString();
    EXPECT_TRUE(err.contains("answers again")) << err.toStdString();
}

TEST(MqttBroker, AKilledDecoderSendsItsUnsentReadingsAtItsNextStart)
{
    Bench bench("lab/killed"); // opened later: the broker is away while the first run reads
    std::vector<QJsonObject> first;
    {
        Simulator sim(KX52B_SIM, {"--family", "five-digit", "--fast"}, bench.dir.path() + "/sim1.log");
        Decoder decoder(bench.state(), {"KX52B_COM1=" + sim.port()});
        decoder.start({"--port", "COM1", "--seconds", "60", "--mqtt", bench.url});
        ASSERT_TRUE(decoder.printedAtLeast(50, 20s)) << decoder.err().toStdString();
        decoder.kill();
        first = decoder.lines();
    }
    ASSERT_TRUE(bench.open());

    Simulator sim(KX52B_SIM, {"--family", "five-digit", "--fast"}, bench.dir.path() + "/sim2.log");
    Decoder decoder(bench.state(), {"KX52B_COM1=" + sim.port()});
    ASSERT_EQ(decoder.run({"--port", "COM1", "--frames", "10", "--seconds", "30", "--mqtt", bench.url}), 0)
        << decoder.err().toStdString();
    const std::vector<QJsonObject> second = decoder.lines();
    ASSERT_EQ(second.size(), 10u);

    const auto received = bench.subscriber->waitFor(
        [&](const auto &r) { return distinctReadings(r, "lab/killed/reading") >= first.size() + 10; }, 30s);
    const std::vector<QJsonObject> readings = firstOfEach(on(received, "lab/killed/reading"));
    // Every line the killed run printed was queued before it was printed, and goes first.
    expectPublished(readings, first);
    // The new run numbers on after the last reading the killed run queued.
    ASSERT_GE(readings.size(), first.size() + 10);
    const std::vector<QJsonObject> tail(readings.end() - 10, readings.end());
    expectPublished(tail, second, readings.size() - 9);
}

TEST(MqttBroker, AFullQueueDropsTheOldestAndSaysSoOnce)
{
    Bench bench("lab/full"); // opened later: the broker is away while the queue fills
    Decoder filling(bench.state());
    ASSERT_EQ(filling.run({"--hex", "--quiet", "--mqtt", bench.url, "--mqtt-queue", "20", hexFile(bench.dir.path(), 50)}), 0);
    const QList<QByteArray> said = filling.err().split('\n');
    EXPECT_EQ(std::count_if(said.begin(), said.end(), [](const QByteArray &l) { return l.contains("is full"); }), 1);
    EXPECT_TRUE(filling.lines().empty()) << "--quiet prints nothing";

    ASSERT_TRUE(bench.open());
    Decoder sending(bench.state());
    ASSERT_EQ(sending.run({"--hex", "--mqtt", bench.url, "/dev/null"}), 0) << sending.err().toStdString();
    const auto received = bench.subscriber->waitFor(
        [](const auto &r) { return on(r, "lab/full/reading").size() >= 20 && on(r, "lab/full/error").size() >= 2; }, 30s);
    const std::vector<QJsonObject> readings = on(received, "lab/full/reading");
    ASSERT_EQ(readings.size(), 20u);
    for (std::size_t i = 0; i < readings.size(); ++i)
        EXPECT_EQ(readings[i]["seq"].toInteger(), qint64(31 + i)) << "the newest twenty, in order";
    const std::vector<QJsonObject> notices = on(received, "lab/full/error");
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices.back()["dropped"].toInteger(), 30);
}

} // namespace
