// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tests of a publishing decoder share: a broker with a subscriber, decoder runs with their
// own state directory, and what the subscriber got set against what the decoder printed.

#include "tests/mqtt/test_broker.h"
#include "tests/mqtt/test_subscriber.h"
#include "tests/support/decode_run.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kx::test {

using namespace std::chrono_literals;

inline QJsonObject object(const std::string &payload)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(payload)).object();
}

// What a topic got, in the order it arrived.
inline std::vector<QJsonObject> on(const std::vector<Received> &received, const std::string &topic)
{
    std::vector<QJsonObject> found;
    for (const Received &r : received)
        if (r.topic == topic)
            found.push_back(object(r.payload));
    return found;
}

// The readings a subscriber got, each number once (QoS 1 may bring one twice), as they came.
inline std::vector<QJsonObject> firstOfEach(const std::vector<QJsonObject> &readings)
{
    std::set<qint64> seen;
    std::vector<QJsonObject> first;
    for (const QJsonObject &reading : readings)
        if (seen.insert(reading["seq"].toInteger()).second)
            first.push_back(reading);
    return first;
}

inline std::size_t distinctReadings(const std::vector<Received> &received, const std::string &topic)
{
    return firstOfEach(on(received, topic)).size();
}

// The reading as the decoder printed it: without its number and time.
inline QJsonObject printed(QJsonObject reading)
{
    reading.remove("seq");
    reading.remove("time");
    return reading;
}

// Every reading printed arrived, numbered FIRST on in the order printed, with a time.
inline void expectPublished(const std::vector<QJsonObject> &arrived, const std::vector<QJsonObject> &lines, qint64 first = 1)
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

inline QString hexFile(const QString &directory, int frames)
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

// PROGRAM ran to its end with status 0.
inline bool succeeds(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace kx::test
