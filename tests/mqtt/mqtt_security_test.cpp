// SPDX-License-Identifier: GPL-3.0-or-later
// The headless decoder and a broker that checks who it is: TLS with certificates made here, a
// password from a file; a refused password or certificate ends the start in one line.

#include "tests/mqtt/publishing_rig.h"

namespace {

using namespace kx::test;

TEST(MqttBroker, TlsWithCertificatesMadeHereAndRefusedCertificatesEndTheStart)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    const auto openssl = [&](const QString &arguments) { return succeeds("openssl", arguments.split(' ')); };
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
    ASSERT_TRUE(succeeds("mosquitto_passwd", {"-c", "-b", passwords, "bench", "s3cret"}));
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

} // namespace
