// SPDX-License-Identifier: GPL-3.0-or-later
// The reader thread on the test platform's socket channels: hand-over, stop and unplug.
#include "link/hid_read_thread.h"
#include "tests/hid/hid_rig.h"

#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <numeric>
#include <thread>

namespace kx::link::test {
namespace {

using Report = std::vector<std::uint8_t>; // report ID, then the data bytes

std::vector<int> numbers(int from, int to)
{
    std::vector<int> n(static_cast<std::size_t>(to - from));
    std::iota(n.begin(), n.end(), from);
    return n;
}

// Sends reports numbered FROM to TO - 1 (each byte the number) at the adapter's pace, 100 a second.
std::thread adapterSending(TestHidPlatform &platform, int from, int to)
{
    return std::thread([&platform, from, to] {
        auto due = std::chrono::steady_clock::now();
        for (int n = from; n < to; ++n) {
            due += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(due);
            platform.sendReport("a", Report(8, static_cast<std::uint8_t>(n)));
        }
    });
}

// Holds the user-interface thread for MS from AFTER ms on, as a long export would.
void stallWindowThread(int after, int ms)
{
    QTimer::singleShot(after, [ms] { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
}

struct ReaderRig : HidRig {
    explicit ReaderRig(TestHidDevice plugged = adapter("a"))
    {
        platform->plug(std::move(plugged));
        start();
        device = ctl().ClaimByIndex(0);
        device->SetDataErrorHandler([this](THidDevice *, std::uint32_t error) { errors.push_back(error); });
    }
    // Installs the recording handler and waits until the reader has its channel open.
    void read()
    {
        device->SetDataHandler(recorder);
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform->readChannels("a") == 1; }));
    }

    // The number each report carries in all its data bytes, or -1 for a report not whole.
    std::vector<int> numbers() const
    {
        std::vector<int> n;
        for (const Report &report : reports) {
            const bool whole = report.size() == 9 && std::count(report.begin() + 1, report.end(), report[1]) == 8;
            n.push_back(whole ? report[1] : -1);
        }
        return n;
    }

    THidDevice *device = nullptr;
    std::vector<Report> reports;
    std::vector<std::uint32_t> errors;
    THidDataEvent recorder = [this](THidDevice *, std::uint8_t id, const std::uint8_t *data, std::uint16_t size) {
        Report report{id};
        report.insert(report.end(), data, data + size);
        reports.push_back(report);
    };
};

TEST(HidReader, ReportsReachTheHandlerWithTheirReportId)
{
    // Numbered: report 2 has four bytes, report 5 two.
    const std::vector<std::uint8_t> numbered{0x06, 0xA0, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x85, 0x02,
                                             0x95, 0x04, 0x81, 0x02, 0x85, 0x05, 0x95, 0x02, 0x81, 0x02, 0xC0};
    struct Case {
        std::vector<std::uint8_t> descriptor;
        std::vector<Report> sent, received;
    };
    const std::vector<Case> cases{
        {adapterReportDescriptor(), {{0xF1, 0x3A, 0, 0, 0, 0, 0, 0}, {0xF0, 0, 0, 0, 0, 0, 0, 0}},
         {{0x00, 0xF1, 0x3A, 0, 0, 0, 0, 0, 0}, {0x00, 0xF0, 0, 0, 0, 0, 0, 0, 0}}},
        {numbered, {{0x02, 1, 2, 3, 4}, {0x05, 6, 7}}, {{0x02, 1, 2, 3, 4}, {0x05, 6, 7}}},
    };
    for (const Case &c : cases) {
        TestHidDevice plugged = adapter("a");
        plugged.descriptor = c.descriptor;
        ReaderRig rig(plugged);
        rig.read();
        for (const Report &report : c.sent)
            rig.platform->sendReport("a", report);
        EXPECT_TRUE(QTest::qWaitFor([&] { return rig.reports.size() == c.received.size(); }));
        EXPECT_EQ(rig.reports, c.received);
    }
}

TEST(HidReader, NoReaderWithoutWriteAccessOrClaim)
{
    TestHidDevice locked = adapter("a");
    locked.writable = false;
    ReaderRig rig(locked);
    rig.device->SetDataHandler(rig.recorder);
    EXPECT_FALSE(rig.device->Reading());

    rig.platform->plug(adapter("b"));
    rig.ctl().DeviceChange();
    THidDevice *unclaimed = rig.ctl().Devices(1);
    unclaimed->SetDataHandler(rig.recorder);
    EXPECT_FALSE(unclaimed->Reading());
    EXPECT_EQ(rig.ctl().ClaimByIndex(1), unclaimed);
    EXPECT_TRUE(unclaimed->Reading()) << "claiming a device with a handler starts its reader";
}

// Reports stream in from another thread at full speed while the reader is started and stopped
// over and over: every report arrives whole and in order, none after a stop, and no stop hangs.
TEST(HidReader, StartAndStopUnderLoad)
{
    ReaderRig rig;
    std::atomic<bool> done = false;
    std::thread device([&] {
        for (std::uint32_t n = 0; !done; ++n) {
            Report report(8, static_cast<std::uint8_t>(n));
            if (!rig.platform->sendReport("a", report))
                std::this_thread::yield();
        }
    });
    bool stopped = false;
    int lateReports = 0;
    int brokenReports = 0;
    const THidDataEvent checker = [&](THidDevice *, std::uint8_t id, const std::uint8_t *data, std::uint16_t size) {
        lateReports += stopped;
        brokenReports += id != 0 || size != 8 || std::count(data, data + size, data[0]) != 8;
        ++rig.reports.emplace_back().emplace_back();
    };
    for (int round = 0; round < 40; ++round) {
        stopped = false;
        rig.reports.clear();
        rig.device->SetDataHandler(checker);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.reports.size() >= 3; })) << "round " << round;
        rig.device->SetDataHandler({});
        stopped = true;
        QCoreApplication::processEvents();
    }
    QTest::qWait(50);
    done = true;
    device.join();
    EXPECT_EQ(lateReports, 0);
    EXPECT_EQ(brokenReports, 0);
    EXPECT_TRUE(rig.errors.empty());
}

TEST(HidReader, AHandlerCanStopItsOwnReader)
{
    ReaderRig rig;
    rig.device->SetDataHandler([&](THidDevice *HidDev, std::uint8_t, const std::uint8_t *data, std::uint16_t) {
        rig.reports.push_back({data[0]});
        HidDev->SetDataHandler({});
        EXPECT_EQ(data[0], 0x11) << "the report stays readable after the stop";
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.platform->readChannels("a") == 1; }));
    rig.platform->sendReport("a", Report(8, 0x11));
    rig.platform->sendReport("a", Report(8, 0x22));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.device->Reading(); }));
    QTest::qWait(50);
    EXPECT_EQ(rig.reports.size(), 1u);
}

// The adapter pulled while it is read, on a machine where no device change follows (no udev
// daemon): the channel hangs up, the reader finds the node gone, says so once and ends.
TEST(HidReader, UnplugWhileReadingIsSaidOnceAndEndsTheReader)
{
    ReaderRig rig;
    rig.read();
    rig.settle(); // the notice of the plugging
    rig.platform->setAnnouncesChanges(false);
    rig.platform->unplug("a");
    QTest::qWait(THidDeviceReadThread::kRetryPauseMs * 2);
    EXPECT_EQ(rig.errors, std::vector<std::uint32_t>{ENODEV});
    EXPECT_TRUE(rig.device->Present()) << "nothing told the controller";
    rig.device->SetDataHandler({});
    EXPECT_FALSE(rig.device->Reading());
}

// The adapter sends 100 reports a second, hidraw keeps 64 of them: the window's thread stalled for
// a second (a long export, a save) must not cost a single one.
TEST(HidReader, AStalledWindowLosesNoReport)
{
    ReaderRig rig;
    rig.read();
    constexpr int kReports = 200;
    std::thread device = adapterSending(*rig.platform, 0, kReports);
    stallWindowThread(300, 1100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.reports.size() == kReports; }, 5000));
    device.join();
    EXPECT_EQ(rig.platform->droppedReports("a"), 0u);
    EXPECT_EQ(rig.numbers(), numbers(0, kReports)) << "every report, whole and in order";
}

// A handler that runs a nested event loop (a dialog) gets no second report until it returns, and
// every report comes on the user-interface thread.
TEST(HidReader, ReportsComeOneAtATimeOnTheWindowThread)
{
    ReaderRig rig;
    bool inHandler = false;
    int overlaps = 0;
    int offThread = 0;
    rig.device->SetDataHandler([&](THidDevice *, std::uint8_t id, const std::uint8_t *data, std::uint16_t size) {
        overlaps += inHandler;
        offThread += QThread::currentThread() != QCoreApplication::instance()->thread();
        inHandler = true;
        rig.recorder(nullptr, id, data, size);
        if (rig.reports.size() % 10 == 1)
            QTest::qWait(30);
        inHandler = false;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.platform->readChannels("a") == 1; }));
    std::thread device = adapterSending(*rig.platform, 0, 50);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.reports.size() == 50; }, 3000));
    device.join();
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(offThread, 0);
    EXPECT_EQ(rig.numbers(), numbers(0, 50));
}

// A stall longer than the queue: the reports that found it full are counted and said once, in
// their place between the reports before and after them.
TEST(HidReader, AFullQueueCountsTheLostReportsInTheirPlace)
{
    HidRig hid;
    const std::string path = hid.platform->plug(adapter("a"));
    const THidDeviceReadThread::Channel channel{hid.platform, path, *parseReportDescriptor(adapterReportDescriptor()),
                                                100, 16};
    std::vector<int> seen; // report numbers, and minus the count of each loss
    std::shared_ptr<THidDeviceReadThread> reader = THidDeviceReadThread::Start(
        channel, {[&](std::uint8_t, const std::uint8_t *data, std::uint16_t) { seen.push_back(data[0]); }, {},
                  [&](std::uint32_t lost) { seen.push_back(-static_cast<int>(lost)); }});
    ASSERT_TRUE(QTest::qWaitFor([&] { return hid.platform->readChannels("a") == 1; }));
    constexpr int kReports = 120;
    std::thread device = adapterSending(*hid.platform, 0, kReports);
    stallWindowThread(100, 500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty() && seen.back() == kReports - 1; }, 5000));
    device.join();
    reader->Stop();

    const auto loss = std::find_if(seen.begin(), seen.end(), [](int n) { return n < 0; });
    ASSERT_NE(loss, seen.end());
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](int n) { return n < 0; }), 1) << "said once";
    const int before = static_cast<int>(loss - seen.begin());
    const int lost = -*loss;
    EXPECT_GE(lost, 20);
    std::vector<int> expected = numbers(0, before);
    expected.push_back(-lost);
    const std::vector<int> after = numbers(before + lost, kReports);
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(hid.platform->droppedReports("a"), 0u) << "the reader kept up with the device";
}

} // namespace
} // namespace kx::link::test
