// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/port_session.h"
#include "pty.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace kx::link {
namespace {

using test::Pty;

// Six bytes end the run: the finished check turns true after the second write at about 200 ms,
// long before the ten-second limit, and a session that ends that way reports no error.
TEST(PortSession, EndsWhenFinishedAndHandsOnEveryByte)
{
    Pty pty;
    std::string received;
    PortSession session{pty.slavePath(), TComPortBaudRate::br19200,
                        [&](TSerialPortDriver *, const char *data, std::int32_t size) { received.append(data, size); },
                        [&] { return received.size() >= 6; }, 10};
    // Written once the port is open (opening discards what waits).
    QTimer::singleShot(100, [&] { pty.write("abc"); });
    // The two writes come in separate slices, so the receive callback must append across calls
    // rather than keep only the last block.
    QTimer::singleShot(200, [&] { pty.write("def"); });
    EXPECT_EQ(runPortSession(session), std::nullopt);
    EXPECT_EQ(received, "abcdef");
}

TEST(PortSession, ReportsWhyItEnded)
{
    {
        // A path that cannot be opened ends the run at once, with the message made of the path and
        // the system's reason.
        const PortSession missing{"/dev/kx52b-no-such-port", TComPortBaudRate::br2400, {}, {}, 0};
        EXPECT_EQ(runPortSession(missing), "cannot open /dev/kx52b-no-such-port: No such file or directory");
    }
    {
        Pty pty;
        const PortSession lost{pty.slavePath(), TComPortBaudRate::br2400, {}, {}, 10};
        // Closing the master hangs up the slave under the running session, which must report the
        // loss rather than wait out its ten seconds.
        QTimer::singleShot(100, [&] { pty.closeMaster(); });
        const auto error = runPortSession(lost);
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->starts_with(pty.slavePath() + " was lost: ")) << *error;
    }
    {
        Pty pty;
        // A one-second limit that runs out is a normal end, so the result is empty; the 900 ms
        // floor allows for timer slack.
        const PortSession timed{pty.slavePath(), TComPortBaudRate::br2400, {}, {}, 1};
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(runPortSession(timed), std::nullopt);
        EXPECT_GE(clock.elapsed(), 900);
    }
    {
        // Some fifty days, more milliseconds than an int holds: the run must not end early.
        Pty pty;
        // 4,294,968 seconds is 4,294,968,000 ms, just past 2^32 (4,294,967,296); a 32-bit
        // millisecond count would wrap to 704 ms and end the run quietly before the hang-up at
        // 1200 ms, instead of reporting the loss.
        const PortSession days{pty.slavePath(), TComPortBaudRate::br2400, {}, {}, 4'294'968};
        QTimer::singleShot(1200, [&] { pty.closeMaster(); });
        const auto error = runPortSession(days);
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->starts_with(pty.slavePath() + " was lost: ")) << *error;
    }
}

} // namespace
} // namespace kx::link
