// The headless decoder publishing to Debian's mosquitto on the loopback address: a live stream
// arrives whole and in order, through a broker restart and a killed decoder; TLS with certificates
// made here; a refused password or certificate ends the start in one line.

#include "tests/mqtt/test_broker.h"
#include "tests/mqtt/test_subscriber.h"
#include "tests/support/decode_run.h"
#include "tests/support/simulator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;
using kx::test::jsonLines;
using kx::test::Received;
using kx::test::Simulator;
using kx::test::TestBroker;
using kx::test::TestSubscriber;

QJsonObject object(const std::string &payload)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(payload)).object();
}

// What a topic got, in the order it arrived.
std::vector<QJsonObject> on(const std::vector<Received> &received, const std::string &topic)
{
    std::vector<QJsonObject> found;
    for (const Received &r : received)
        if (r.topic == topic)
            found.push_back(object(r.payload));
    return found;
}

// The readings a subscriber got, each number once (QoS 1 may bring one twice), as they came.
std::vector<QJsonObject> firstOfEach(const std::vector<QJsonObject> &readings)
{
    std::set<qint64> seen;
    std::vector<QJsonObject> first;
    for (const QJsonObject &reading : readings)
        if (seen.insert(reading["seq"].toInteger()).second)
            first.push_back(reading);
    return first;
}

std::size_t distinctReadings(const std::vector<Received> &received, const std::string &topic)
{
    return firstOfEach(on(received, topic)).size();
}

// The reading as the decoder printed it: without its number and time.
QJsonObject printed(QJsonObject reading)
{
    reading.remove("seq");
    reading.remove("time");
    return reading;
}

// Every reading printed arrived, numbered FIRST on in the order printed, with a time.
void expectPublished(const std::vector<QJsonObject> &arrived, const std::vector<QJsonObject> &lines, qint64 first = 1)
{
    static const QRegularExpression time(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)");
    ASSERT_GE(arrived.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(arrived[i]["seq"].toInteger(), first + qint64(i));
        EXPECT_TRUE(time.match(arrived[i]["time"].toString()).hasMatch()) << arrived[i]["time"].toString().toStdString();
        EXPECT_EQ(printed(arrived[i]), lines[i]);
    }
}

// A decoder run with its own state directory and environment.
class Decoder {
public:
    Decoder(const QString &state, const QStringList &environment = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_STATE_HOME", state);
        env.remove("KX52B_MQTT_PASSWORD");
        for (const QString &pair : environment)
            env.insert(pair.section('=', 0, 0), pair.section('=', 1));
        process_.setProcessEnvironment(env);
    }
    ~Decoder()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }

    void start(const QStringList &arguments) { process_.start(KX52B_DECODE_40K, arguments); }
    // Runs to the end: the exit status, -1 for a crash or a hang.
    int finish(std::chrono::milliseconds timeout = 60s)
    {
        if (!process_.waitForFinished(int(timeout.count())))
            return -1;
        out_ += process_.readAllStandardOutput();
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    int run(const QStringList &arguments)
    {
        start(arguments);
        return finish();
    }
    // Waits up to TIMEOUT for COUNT lines on standard output.
    bool printedAtLeast(int count, std::chrono::milliseconds timeout)
    {
        QElapsedTimer clock;
        clock.start();
        while (out_.count('\n') < count && clock.elapsed() < timeout.count()) {
            process_.waitForReadyRead(200);
            out_ += process_.readAllStandardOutput();
        }
        return out_.count('\n') >= count;
    }
    void kill()
    {
        process_.kill();
        process_.waitForFinished(5000);
        out_ += process_.readAllStandardOutput();
    }
    // Whole lines only: a killed decoder may leave half of one.
    std::vector<QJsonObject> lines() const { return jsonLines(out_.left(out_.lastIndexOf('\n') + 1)); }
    QByteArray err() { return process_.readAllStandardError(); }

private:
    QProcess process_;
    QByteArray out_;
};

QString hexFile(const QString &directory, int frames)
{
    QFile file(directory + "/frames.hex");
    if (file.open(QIODevice::WriteOnly))
        for (int i = 0; i < frames; ++i)
            file.write(QString("0A 31 32 33 3%1 35 32 31 30 31 0D\n").arg(i % 10).toLatin1());
    return file.fileName();
}

// A test's broker on a free port, its state directory, and the prefix decoders publish to.
struct Bench {
    explicit Bench(const std::string &prefix, const QString &extra = {})
        : broker(dir.path(), extra), prefix(prefix),
          url(QString("mqtt://127.0.0.1:%1/%2").arg(broker.port()).arg(QString::fromStdString(prefix)))
    {
    }
    // Starts the broker and subscribes to everything below the prefix.
    bool open(const std::string &user = {}, const std::string &password = {})
    {
        if (!broker.start()) {
            ADD_FAILURE() << broker.log().toStdString();
            return false;
        }
        subscriber = std::make_unique<TestSubscriber>(broker.port(), prefix + "/#", "watch-" + prefix, user, password);
        return subscriber->subscribed(10s);
    }
    QString state() const { return dir.path() + "/state"; }

    QTemporaryDir dir;
    TestBroker broker;
    std::string prefix;
    QString url;
    std::unique_ptr<TestSubscriber> subscriber;
};

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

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

TEST(MqttBroker, TlsWithCertificatesMadeHereAndRefusedCertificatesEndTheStart)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    const auto openssl = [&](const QString &arguments) { return run("openssl", arguments.split(' ')); };
    QFile ext(d + "/server.ext");
    ASSERT_TRUE(ext.open(QIODevice::WriteOnly));
    ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    ext.close();
    for (const QString name : {"ca", "stranger"})
        ASSERT_TRUE(openssl("req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" + name + " -keyout " + d + "/" + name +
                            ".key -out " + d + "/" + name + ".crt"));
    for (const QString name : {"server", "client"}) {
        ASSERT_TRUE(openssl("req -newkey rsa:2048 -nodes -subj /CN=" + QString(name == "server" ? "localhost" : "bench") +
                            " -keyout " + d + "/" + name + ".key -out " + d + "/" + name + ".csr"));
        ASSERT_TRUE(openssl("x509 -req -days 2 -CA " + d + "/ca.crt -CAkey " + d + "/ca.key -CAcreateserial -in " + d +
                            "/" + name + ".csr -out " + d + "/" + name + ".crt" +
                            (name == "server" ? " -extfile " + d + "/server.ext" : "")));
    }
    const int tlsPort = kx::test::freePort();
    TestBroker broker(d, QString("listener %1 127.0.0.1\ncafile %2/ca.crt\ncertfile %2/server.crt\nkeyfile "
                                 "%2/server.key\nrequire_certificate true\n")
                             .arg(tlsPort)
                             .arg(d));
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    ASSERT_TRUE(kx::test::portAnswers(tlsPort, 10s));
    TestSubscriber subscriber(broker.port(), "lab/tls/#", "watch-tls");
    ASSERT_TRUE(subscriber.subscribed(10s));
    const QStringList tls = {"--hex", "--mqtt", QString("mqtts://localhost:%1/lab/tls").arg(tlsPort)};
    const QStringList client = {"--mqtt-cert", d + "/client.crt", "--mqtt-key", d + "/client.key"};
    const QString frames = QString(KX52B_DECODE_CASES) + "/refused-40k.hex";

    Decoder decoder(d + "/state");
    ASSERT_EQ(decoder.run(tls + client + QStringList{"--mqtt-cafile", d + "/ca.crt", frames}), 0)
        << decoder.err().toStdString();
    std::vector<QJsonObject> good, failed;
    for (const QJsonObject &line : decoder.lines())
        (line["error"].isNull() ? good : failed).push_back(line);
    ASSERT_FALSE(good.empty());
    ASSERT_FALSE(failed.empty());
    const auto received = subscriber.waitFor(
        [&](const auto &r) { return on(r, "lab/tls/reading").size() + on(r, "lab/tls/error").size() >= good.size() + failed.size(); },
        30s);
    expectPublished(on(received, "lab/tls/reading"), good);
    // Frames that fail go to the error topic with their reason, counted.
    const std::vector<QJsonObject> errors = on(received, "lab/tls/error");
    ASSERT_EQ(errors.size(), failed.size());
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i]["count"].toInteger(), qint64(i + 1));
        EXPECT_EQ(errors[i]["error"], failed[i]["error"]);
        EXPECT_EQ(errors[i]["frame"], failed[i]["frame"]);
    }

    const struct {
        const char *what;
        QStringList arguments;
        const char *says;
    } refused[] = {
        {"a broker certificate of a CA not trusted", client + QStringList{"--mqtt-cafile", d + "/stranger.crt"},
         "certificate verify failed"},
        {"no client certificate", {"--mqtt-cafile", d + "/ca.crt"}, "TLS"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.what);
        Decoder bad(d + "/state");
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(bad.run(tls + r.arguments + QStringList{frames}), 2);
        EXPECT_LT(clock.elapsed(), 15'000) << "refused at the start, not tried again and again";
        const QByteArray err = bad.err();
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(r.says)) << err.toStdString();
        EXPECT_TRUE(bad.lines().empty());
    }
}

TEST(MqttBroker, AWrongPasswordIsRefusedAtTheStartAndTheRightOneFromAFileIsTaken)
{
    QTemporaryDir dir;
    const QString passwords = dir.path() + "/passwords";
    ASSERT_TRUE(run("mosquitto_passwd", {"-c", "-b", passwords, "bench", "s3cret"}));
    TestBroker broker(dir.path(), "allow_anonymous false\npassword_file " + passwords + "\n");
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    TestSubscriber subscriber(broker.port(), "lab/pw/#", "watch-pw", "bench", "s3cret");
    ASSERT_TRUE(subscriber.subscribed(10s));
    const QStringList arguments = {"--hex", "--mqtt", QString("mqtt://bench@127.0.0.1:%1/lab/pw").arg(broker.port())};
    const QString frames = hexFile(dir.path(), 5);

    Decoder wrong(dir.path() + "/state", {"KX52B_MQTT_PASSWORD=wrong"});
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(wrong.run(arguments + QStringList{frames}), 2);
    EXPECT_LT(clock.elapsed(), 15'000);
    const QByteArray err = wrong.err();
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("refused the connection")) << err.toStdString();

    QFile file(dir.path() + "/password");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("s3cret\n");
    file.close();
    Decoder right(dir.path() + "/state", {"KX52B_MQTT_PASSWORD=wrong"});
    ASSERT_EQ(right.run(arguments + QStringList{"--mqtt-password-file", file.fileName(), frames}), 0)
        << right.err().toStdString();
    const auto received = subscriber.waitFor([](const auto &r) { return on(r, "lab/pw/reading").size() >= 5; }, 30s);
    expectPublished(on(received, "lab/pw/reading"), right.lines());

    // Never on the command line, where ps shows it.
    Decoder inUrl(dir.path() + "/state");
    EXPECT_EQ(inUrl.run({"--hex", "--mqtt", QString("mqtt://bench:s3cret@127.0.0.1:%1/lab/pw").arg(broker.port()), frames}), 2);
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
