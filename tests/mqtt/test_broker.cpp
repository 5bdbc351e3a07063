// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/mqtt/test_broker.h"

#include <QFile>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace kx::test {

namespace {

// Makes one connect attempt to loopback on a new socket each time. The socket is closed whether or
// not the attempt succeeds.
bool connectsTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace

// Binding to port 0 lets the kernel choose an unused port, which getsockname then reads back.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Polls every 20 ms. The deadline is checked only after a failed attempt, so a port that answers
// at once returns true without any wait.
bool portAnswers(int port, std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!connectsTo(port)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TestBroker::TestBroker(const QString &directory, const QString &extra)
    : directory_(directory), config_(directory + "/mosquitto.conf"), port_(freePort())
{
    QFile config(config_);
    if (!config.open(QIODevice::WriteOnly))
        return;
    QString text = QString("listener %1 127.0.0.1\n").arg(port_);
    // The anonymous default is added only when EXTRA does not set allow_anonymous itself, so EXTRA
    // can require passwords without a clashing line.
    if (!extra.contains("allow_anonymous"))
        text += "allow_anonymous true\n";
    // Persistence in the test's directory is what keeps subscriber sessions across a stop and a
    // start.
    text += "persistence true\n"
            "persistence_location " + directory + "/\n"
            "log_dest stderr\n";
    // Run by root, it would turn into the user "mosquitto", who may not read the test's files.
    if (::geteuid() == 0)
        text += "user root\n";
    // EXTRA goes last, after the plain listener it adds to.
    config.write((text + extra).toUtf8());
}

TestBroker::~TestBroker() { stop(); }

bool TestBroker::start()
{
    // stderr is merged in because the broker logs there (log_dest stderr), so log() reads both
    // streams from one channel.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // A test that crashes takes its broker with it.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start("mosquitto", {"-c", config_});
    // waitForStarted only shows that the process began. The port check waits until the listener
    // actually takes connections.
    return process_.waitForStarted(10'000) && portAnswers(port_, std::chrono::seconds(10));
}

void TestBroker::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // SIGTERM gives the broker a chance to save sessions; SIGKILL follows only if it has not ended
    // within 10 s.
    process_.terminate();
    if (!process_.waitForFinished(10'000))
        process_.kill();
    process_.waitForFinished(5'000);
}

QString TestBroker::log() { return QString::fromUtf8(process_.readAll()); }

} // namespace kx::test
