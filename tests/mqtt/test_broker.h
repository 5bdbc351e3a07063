// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>

namespace kx::test {

// Debian's mosquitto on 127.0.0.1, run by the test with a configuration of its own: a plain
// listener at a free port, and what EXTRA adds (more listeners, TLS, passwords). It keeps the
// sessions of subscribers across a restart, so a subscriber misses nothing while it is away.
// Stopped with the object.
class TestBroker {
public:
    TestBroker(const QString &directory, const QString &extra = {});
    ~TestBroker();
    TestBroker(const TestBroker &) = delete;
    TestBroker &operator=(const TestBroker &) = delete;

    // Starts it and waits until it takes connections; false (and why, in log()) when it does not.
    bool start();
    // Ends it as its service would be stopped: it saves the sessions first.
    void stop();
    int port() const { return port_; }
    QString log();

private:
    QString directory_;
    QString config_;
    int port_;
    QProcess process_;
};

// A TCP port on 127.0.0.1 that nothing listens on now.
int freePort();

// Waits up to TIMEOUT for 127.0.0.1:PORT to take a connection.
bool portAnswers(int port, std::chrono::milliseconds timeout);

} // namespace kx::test
