// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/serial_port_driver.h"
#include "pty.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <termios.h>

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

namespace kx::link {
namespace {

using test::Pty;

// Collects every block the driver hands on.
struct Receiver {
    // Each delivery is kept as its own block, so tests can check how many reads a tick made and
    // how large each was, not just the bytes.
    std::vector<std::string> blocks;
    std::string all() const
    {
        std::string joined;
        for (const auto &b : blocks)
            joined += b;
        return joined;
    }
    // The callback holds this receiver and the driver by reference, so both must live as long as
    // the driver may deliver.
    void bind(TSerialPortDriver &driver)
    {
        driver.OnReceiveData = [this, &driver](TSerialPortDriver *sender, const char *data, std::int32_t size) {
            // Every delivery must name the bound driver as sender and carry at least one byte; an
            // empty block fails the test.
            EXPECT_EQ(sender, &driver);
            EXPECT_GE(size, 1);
            blocks.emplace_back(data, static_cast<std::size_t>(size));
        };
    }
};

// The pty is declared first, so it is destroyed last and its slave path stays valid while the
// driver closes its descriptor.
class DriverOnPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty path means posix_openpt, grantpt or unlockpt failed, and every test in the
        // fixture would be meaningless.
        ASSERT_FALSE(pty.slavePath().empty());
        driver.SetComPortDevice(pty.slavePath());
        receiver.bind(driver);
    }

    // Descriptors of this process that have the pty's slave open.
    int openCount() const
    {
        int count = 0;
        // Counting links under /proc/self/fd catches a second open that the driver's own state
        // would hide.
        for (const auto &fd : std::filesystem::directory_iterator("/proc/self/fd")) {
            // The error_code overload keeps a descriptor that closes during the walk from
            // throwing; its empty result never matches the slave path.
            std::error_code error;
            if (std::filesystem::read_symlink(fd.path(), error) == pty.slavePath())
                ++count;
        }
        return count;
    }

    // This takes the first QTimer child of the driver and assumes it is the poll timer.
    QTimer *pollTimer() { return driver.findChild<QTimer *>(); }

    Pty pty;
    TSerialPortDriver driver;
    Receiver receiver;
};

TEST(SerialPortDriver, StartsWithTheDocumentedDefaults)
{
    TSerialPortDriver driver;
    EXPECT_EQ(driver.ComPort(), TComPortNumber::pnCOM2);
    EXPECT_EQ(driver.ComPortSpeed(), TComPortBaudRate::br9600);
    EXPECT_EQ(driver.ComPortDataBits(), TComPortDataBits::db8BITS);
    EXPECT_EQ(driver.ComPortStopBits(), TComPortStopBits::sb1BITS);
    EXPECT_EQ(driver.ComPortParity(), TComPortParity::ptNONE);
    EXPECT_EQ(driver.ComPortHwHandshaking(), TComPortHwHandshaking::hhNONE);
    EXPECT_EQ(driver.ComPortSwHandshaking(), TComPortSwHandshaking::shNONE);
    EXPECT_EQ(driver.ComPortInBufSize(), 2048);
    EXPECT_EQ(driver.ComPortOutBufSize(), 2048);
    EXPECT_EQ(driver.ComPortPollingDelay(), 50);
    EXPECT_TRUE(driver.EnableDTROnOpen());
    EXPECT_EQ(driver.OutputTimeout(), 4000);
    EXPECT_FALSE(driver.IsConnected());
    EXPECT_EQ(driver.PortName(), "COM2");
}

// Both failures come from the system: a missing file fails at open, while /dev/null opens but
// refuses terminal calls with ENOTTY.
TEST(SerialPortDriver, ConnectFailsWithTheSystemsReason)
{
    const struct {
        const char *path;
        int error;
    } cases[] = {
        {"/dev/kx52b-no-such-port", ENOENT},
        {"/dev/null", ENOTTY}, // exists, but is no terminal
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        TSerialPortDriver driver;
        Receiver receiver;
        receiver.bind(driver);
        driver.SetComPortDevice(c.path);
        EXPECT_FALSE(driver.Connect());
        EXPECT_FALSE(driver.IsConnected());
        // LastError holds exactly the strerror text for the failing errno, with no prefix.
        EXPECT_EQ(driver.LastError(), std::strerror(c.error));
        // A failed Connect must leave the timer stopped, and a manual tick on the closed driver
        // must deliver nothing.
        EXPECT_FALSE(driver.findChild<QTimer *>()->isActive());
        driver.PollTick();
        EXPECT_TRUE(receiver.blocks.empty());
    }
}

TEST_F(DriverOnPty, ConnectTwiceOpensOnce)
{
    EXPECT_TRUE(driver.Connect());
    // A second Connect on an open driver reports success without opening again, as openCount
    // proves below.
    EXPECT_TRUE(driver.Connect());
    EXPECT_TRUE(driver.IsConnected());
    EXPECT_EQ(openCount(), 1);
    EXPECT_TRUE(driver.LastError().empty());
    EXPECT_EQ(driver.DevicePath(), pty.slavePath());
    EXPECT_TRUE(pollTimer()->isActive());
    EXPECT_EQ(pollTimer()->interval(), 50);

    // Disconnect must both stop the timer and close the descriptor.
    driver.Disconnect();
    EXPECT_FALSE(driver.IsConnected());
    EXPECT_FALSE(pollTimer()->isActive());
    EXPECT_EQ(openCount(), 0);
}

TEST_F(DriverOnPty, PortAndBufferSizeAreFrozenWhileConnected)
{
    ASSERT_TRUE(driver.Connect());
    // While connected, the port number, device path and input buffer size are ignored by their
    // setters, so the open line and its buffer stay as they are.
    driver.SetComPort(TComPortNumber::pnCOM4);
    driver.SetComPortDevice("/dev/kx52b-elsewhere");
    driver.SetComPortInBufSize(16);
    EXPECT_EQ(driver.ComPort(), TComPortNumber::pnCOM2);
    EXPECT_EQ(driver.ComPortDevice(), pty.slavePath());
    EXPECT_EQ(driver.ComPortInBufSize(), 2048);
    EXPECT_EQ(driver.DevicePath(), pty.slavePath());

    driver.Disconnect();
    driver.SetComPort(TComPortNumber::pnCOM4);
    driver.SetComPortInBufSize(16);
    EXPECT_EQ(driver.ComPort(), TComPortNumber::pnCOM4);
    EXPECT_EQ(driver.ComPortInBufSize(), 16);

    // The smaller buffer bounds the blocks at the next connection.
    ASSERT_TRUE(driver.Connect());
    // Forty bytes against a 16-byte buffer: one tick makes one read of at most the buffer size, so
    // only 16 arrive.
    pty.write(std::string(40, 'x'));
    Pty::settle();
    driver.PollTick();
    ASSERT_EQ(receiver.blocks.size(), 1u);
    EXPECT_EQ(receiver.blocks[0].size(), 16u);
}

TEST_F(DriverOnPty, SpeedChangeIsAppliedAtOnceAndDropsPendingInput)
{
    // Set while closed, the speed is only stored and goes to the terminal at Connect.
    driver.SetComPortSpeed(TComPortBaudRate::br2400); // closed: only stored
    ASSERT_TRUE(driver.Connect());
    EXPECT_EQ(terminalBitRate(pty.master()), 2400u);

    pty.write("stale");
    Pty::settle();
    // Changing speed on an open port applies it at once and flushes input queued at the old speed,
    // so "stale" never arrives.
    driver.SetComPortSpeed(TComPortBaudRate::br19200);
    EXPECT_EQ(terminalBitRate(pty.master()), 19200u);
    driver.PollTick();
    EXPECT_TRUE(receiver.blocks.empty());

    pty.write("fresh");
    Pty::settle();
    driver.PollTick();
    EXPECT_EQ(receiver.all(), "fresh");
}

TEST_F(DriverOnPty, BytesQueuedBeforeConnectAreDiscarded)
{
    // Connect flushes what the terminal queued before it, so bytes written earlier never reach the
    // receiver.
    pty.write("left over from before");
    Pty::settle();
    ASSERT_TRUE(driver.Connect());
    driver.PollTick();
    EXPECT_TRUE(receiver.blocks.empty());
}

TEST_F(DriverOnPty, TicksDeliverAtMostOneBufferEach)
{
    ASSERT_TRUE(driver.Connect());
    driver.PollTick();
    EXPECT_TRUE(receiver.blocks.empty()) << "a tick with nothing received delivers nothing";

    // Values i*7 wrap modulo 256, so a dropped, repeated or swapped byte changes the result.
    std::string sent(3000, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>(i * 7);
    pty.write(sent);
    Pty::settle();
    driver.PollTick();
    driver.PollTick();
    driver.PollTick();
    // 3000 bytes with the default 2048-byte buffer: the first tick takes 2048, the second 952, and
    // the third finds nothing and delivers nothing.
    ASSERT_EQ(receiver.blocks.size(), 2u);
    EXPECT_EQ(receiver.blocks[0].size(), 2048u);
    EXPECT_EQ(receiver.blocks[1].size(), 952u);
    EXPECT_EQ(receiver.all(), sent);
}

TEST_F(DriverOnPty, BytesArriveInOrderWhateverTheChunking)
{
    ASSERT_TRUE(driver.Connect());
    // Every byte value, the line-ending and flow-control bytes among them, must pass untouched.
    std::string pattern;
    // Twelve rounds of all 256 values give 3072 bytes.
    for (int round = 0; round < 12; ++round)
        for (int b = 0; b < 256; ++b)
            pattern.push_back(static_cast<char>(b));
    // The 2049-byte chunk exceeds the default buffer, so one write must be split across reads
    // without loss.
    const std::size_t chunkSizes[] = {1, 3, 14, 11, 500, 2049};
    std::size_t at = 0;
    for (std::size_t i = 0; at < pattern.size(); ++i) {
        const std::size_t n = std::min(chunkSizes[i % std::size(chunkSizes)], pattern.size() - at);
        pty.write(std::string_view(pattern).substr(at, n));
        at += n;
        // Ticks follow only even-numbered writes, so odd writes pile onto the next one and the
        // reads see chunkings other than the writes'.
        if (i % 2 == 0) {
            Pty::settle();
            driver.PollTick();
        }
    }
    Pty::settle();
    // Four final ticks of up to 2048 bytes each are enough to drain anything still queued.
    for (int i = 0; i < 4; ++i)
        driver.PollTick();
    EXPECT_EQ(receiver.all().size(), pattern.size());
    EXPECT_EQ(receiver.all(), pattern);
}

// The name the kernel gives this process, as another program sees it.
std::string ownName()
{
    std::string name;
    // getline drops the newline the kernel puts after the name.
    std::getline(std::ifstream("/proc/self/comm"), name);
    return name;
}

TEST_F(DriverOnPty, SecondOpenOfTheSamePortIsRefused)
{
    ASSERT_TRUE(driver.Connect());
    TSerialPortDriver second;
    second.SetComPortDevice(pty.slavePath());
    // The second driver is refused even within the same process, and the message names the holding
    // program and its pid.
    EXPECT_FALSE(second.Connect());
    EXPECT_EQ(second.LastError(), "in use by " + ownName() + " (pid " + std::to_string(::getpid()) + ")");

    // The first keeps working; once it lets go, the second may have the port.
    pty.write("still mine");
    Pty::settle();
    driver.PollTick();
    EXPECT_EQ(receiver.all(), "still mine");
    driver.Disconnect();
    // Disconnect releases the lock, so the refused driver now connects.
    EXPECT_TRUE(second.Connect());
}

// A program killed while it holds the port leaves nothing on it: the terminal's exclusive mode,
// which only root could clear, is never set, and the lock dies with its holder.
TEST_F(DriverOnPty, APortHeldByAKilledProgramIsFreeAgain)
{
    // The pipe makes the parent wait until the child really holds the port before trying Connect.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        SerialLine line;
        // An empty result from open means success; the child reports it as one byte.
        const char opened = line.open(pty.slavePath()).empty() ? 1 : 0;
        (void)!::write(ready[1], &opened, 1);
        // The child never returns into the test framework; it waits until the parent kills it.
        for (;;)
            ::pause();
    }
    char opened = 0;
    ASSERT_EQ(::read(ready[0], &opened, 1), 1);
    ASSERT_EQ(opened, 1);
    EXPECT_FALSE(driver.Connect());
    // A forked child keeps its parent's process name, so only the pid tells the holder apart.
    EXPECT_EQ(driver.LastError(), "in use by " + ownName() + " (pid " + std::to_string(holder) + ")");

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // O_NONBLOCK keeps the open from waiting on the line while the state of the freed port is
    // checked directly.
    const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int exclusive = -1;
    // TIOCGEXCL reads the terminal's exclusive flag; zero shows the killed holder left it unset.
    EXPECT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    ::close(fd);
    EXPECT_TRUE(driver.Connect()) << driver.LastError();
}

TEST_F(DriverOnPty, LineSettingsReadBackFromTheTerminal)
{
    // Mark parity is PARENB|PARODD|CMSPAR and space is PARENB|CMSPAR; one and a half stop bits map
    // to CSTOPB, and XON/XOFF sets no control flag.
    const struct {
        TComPortBaudRate speed;
        TComPortDataBits dataBits;
        TComPortParity parity;
        TComPortStopBits stopBits;
        TComPortHwHandshaking hw;
        TComPortSwHandshaking sw;
        std::uint32_t bitsPerSecond;
        tcflag_t size, parityFlags, stopFlag, flowFlag;
    } cases[] = {
        {TComPortBaudRate::br2400, TComPortDataBits::db8BITS, TComPortParity::ptNONE, TComPortStopBits::sb1BITS,
         TComPortHwHandshaking::hhNONE, TComPortSwHandshaking::shNONE, 2400, CS8, 0, 0, 0},
        {TComPortBaudRate::br14400, TComPortDataBits::db7BITS, TComPortParity::ptEVEN, TComPortStopBits::sb2BITS,
         TComPortHwHandshaking::hhRTSCTS, TComPortSwHandshaking::shNONE, 14400, CS7, PARENB, CSTOPB, CRTSCTS},
        {TComPortBaudRate::br56000, TComPortDataBits::db5BITS, TComPortParity::ptMARK, TComPortStopBits::sb1HALFBITS,
         TComPortHwHandshaking::hhNONE, TComPortSwHandshaking::shXONXOFF, 56000, CS5, PARENB | PARODD | CMSPAR,
         CSTOPB, 0},
        {TComPortBaudRate::br110, TComPortDataBits::db6BITS, TComPortParity::ptSPACE, TComPortStopBits::sb1BITS,
         TComPortHwHandshaking::hhNONE, TComPortSwHandshaking::shNONE, 110, CS6, PARENB | CMSPAR, 0, 0},
        {TComPortBaudRate::br115200, TComPortDataBits::db8BITS, TComPortParity::ptODD, TComPortStopBits::sb1BITS,
         TComPortHwHandshaking::hhNONE, TComPortSwHandshaking::shNONE, 115200, CS8, PARENB | PARODD, 0, 0},
    };
    ASSERT_TRUE(driver.Connect());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bitsPerSecond);
        driver.SetComPortSpeed(c.speed);
        driver.SetComPortDataBits(c.dataBits);
        driver.SetComPortParity(c.parity);
        driver.SetComPortStopBits(c.stopBits);
        driver.SetComPortHwHandshaking(c.hw);
        driver.SetComPortSwHandshaking(c.sw);

        EXPECT_EQ(terminalBitRate(pty.master()), c.bitsPerSecond);
        const LineSettings asked{c.speed, c.dataBits, c.stopBits, c.parity, c.hw, c.sw, true};
        // lineControlFlags is checked directly because the pty drops the character size and PARENB
        // that it was asked for.
        EXPECT_EQ(lineControlFlags(asked), c.size | c.parityFlags | c.stopFlag | c.flowFlag);
        termios t{};
        ASSERT_EQ(tcgetattr(pty.master(), &t), 0); // a pty's master reports its slave's settings
        // What a pty keeps of them: it forces 8 bits and no parity enable.
        EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR | CSTOPB | CRTSCTS),
                  (c.parityFlags | c.stopFlag | c.flowFlag) & (PARODD | CMSPAR | CSTOPB | CRTSCTS));
        EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
        const bool xonXoff = c.sw == TComPortSwHandshaking::shXONXOFF;
        EXPECT_EQ((t.c_iflag & (IXON | IXOFF)) != 0, xonXoff);
        if (xonXoff) {
            // 0x11 and 0x13 are the ASCII DC1 and DC3 codes used as XON and XOFF.
            EXPECT_EQ(t.c_cc[VSTART], 0x11);
            EXPECT_EQ(t.c_cc[VSTOP], 0x13);
        }
        // Raw binary: no line editing, echo, translation or parity checks.
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        // Any of these input flags would translate carriage returns and newlines, strip the eighth
        // bit or mark parity errors, changing the meter's bytes.
        EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | INPCK | PARMRK), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
    }
}

TEST_F(DriverOnPty, VanishedDeviceClosesTheDriverAndKeepsTheReason)
{
    int lost = 0;
    // The callback checks that the driver is already closed when it is told of the loss.
    driver.OnConnectionLost = [&](TSerialPortDriver *sender) {
        EXPECT_EQ(sender, &driver);
        EXPECT_FALSE(driver.IsConnected());
        ++lost;
    };
    ASSERT_TRUE(driver.Connect());
    pty.closeMaster(); // the far end goes away, as an unplugged adapter does
    Pty::settle();
    driver.PollTick();
    // The second tick runs on a closed driver and must not report the loss again, so the count
    // stays at one.
    driver.PollTick();
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(driver.IsConnected());
    EXPECT_FALSE(driver.LastError().empty());
    EXPECT_FALSE(pollTimer()->isActive());
    // The descriptor is closed and the reason kept, while no bytes were delivered.
    EXPECT_EQ(openCount(), 0);
    EXPECT_TRUE(receiver.blocks.empty());
}

TEST_F(DriverOnPty, PollTimerDeliversOnTheEventLoop)
{
    ASSERT_TRUE(driver.Connect());
    pty.write("tick");
    QElapsedTimer waited;
    waited.start();
    // The driver's own timer, not a manual tick, must fetch the bytes; processEvents waits up to 5
    // s for it.
    while (receiver.all().size() < 4 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(receiver.all(), "tick");
}

TEST_F(DriverOnPty, ASilentPortIsNotPolledAndItsNextBytesAreReadAtOnce)
{
    ASSERT_TRUE(driver.Connect());
    // After 200 ms of silence a poll has found nothing and stopped the timer; the driver then
    // waits for the port to become readable.
    QTest::qWait(200);
    EXPECT_FALSE(pollTimer()->isActive()) << "a poll that found nothing stops the timer";

    // Waiting for bytes, a new period is kept for them.
    driver.SetComPortPollingDelay(1000);
    // A new period is only stored while the driver waits; it must not restart polling.
    EXPECT_FALSE(pollTimer()->isActive());
    pty.write("ab");
    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return receiver.all() == "ab"; }, 5000));
    // Bytes are read when they arrive, well under the 1000 ms period.
    EXPECT_LT(waited.elapsed(), 800) << "read when they came, not a period later";
    EXPECT_TRUE(pollTimer()->isActive()) << "and the port is polled from then on";
    EXPECT_EQ(pollTimer()->interval(), 1000);
    pty.write("cd");
    EXPECT_TRUE(QTest::qWaitFor([&] { return receiver.all() == "abcd"; }, 5000));
    // "cd" comes at the following timer poll, as its own block.
    EXPECT_EQ(receiver.blocks.size(), 2u) << "the bytes that follow come at the next poll";
    // Once a poll finds nothing again, the timer stops.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pollTimer()->isActive(); }, 5000));
}

TEST_F(DriverOnPty, APortThatGoesAwayWhileSilentIsFoundLost)
{
    int lost = 0;
    driver.OnConnectionLost = [&](TSerialPortDriver *) { ++lost; };
    ASSERT_TRUE(driver.Connect());
    QTest::qWait(200);
    ASSERT_FALSE(pollTimer()->isActive()) << "waiting for bytes";
    pty.closeMaster();
    // While no timer runs, the hang-up itself must wake the driver and report the loss.
    EXPECT_TRUE(QTest::qWaitFor([&] { return lost == 1; }, 3000)) << "the hang-up wakes the driver";
    EXPECT_FALSE(driver.IsConnected());
    QTest::qWait(200);
    // A further 200 ms must bring no second report.
    EXPECT_EQ(lost, 1);
}

TEST_F(DriverOnPty, PollPeriodRestartsOnlyOnAChange)
{
    driver.SetComPortPollingDelay(1000);
    ASSERT_TRUE(driver.Connect());
    // After 300 ms of a 1000 ms period, at most 700 ms should remain.
    usleep(300'000);
    driver.SetComPortPollingDelay(1000);
    // Setting the same period again must leave that remaining time, not reset it to 1000.
    EXPECT_LT(pollTimer()->remainingTime(), 900) << "the same period must not restart the timer";

    driver.SetComPortPollingDelay(2000);
    EXPECT_EQ(pollTimer()->interval(), 2000);
    // A different period restarts the timer, so more than 1500 of the 2000 ms remain.
    EXPECT_GT(pollTimer()->remainingTime(), 1500);

    driver.Disconnect();
    driver.SetComPortPollingDelay(0);
    // A zero period is stored as given.
    EXPECT_EQ(driver.ComPortPollingDelay(), 0);
    EXPECT_FALSE(pollTimer()->isActive());
    // A zero period would tick on every pass of the event loop and spin a core.
    ASSERT_TRUE(driver.Connect());
    // At Connect the zero is raised to a 1 ms interval.
    EXPECT_EQ(pollTimer()->interval(), 1);
}

// COM1 to COM4, in any case, set the port number and an upper-case name; any other name is taken
// as a device path, leaving the number at its default COM2 and the path as the name.
TEST(SerialPortDriver, SelectPortTakesComNamesOrDevicePaths)
{
    const struct {
        const char *name;
        const char *portName;
        TComPortNumber port;
    } cases[] = {
        {"COM1", "COM1", TComPortNumber::pnCOM1},
        {"com4", "COM4", TComPortNumber::pnCOM4},
        {"/dev/ttyUSB0", "/dev/ttyUSB0", TComPortNumber::pnCOM2},
        {"COM5", "COM5", TComPortNumber::pnCOM2}, // no such COM port: taken as a path
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TSerialPortDriver driver;
        SelectPort(driver, c.name);
        EXPECT_EQ(driver.PortName(), c.portName);
        EXPECT_EQ(driver.ComPort(), c.port);
    }
}

} // namespace
} // namespace kx::link
