// SPDX-License-Identifier: GPL-3.0-or-later
// CPU cost of reading the USB cable: a reader waiting on a silent adapter, and one reading a
// 2400-baud meter through the adapter; the same with the event loop held for a second (as a long
// export holds it), counting the reports lost; and how many reports a second the hand-over passes
// when the device sends as fast as they are taken. The adapter is the test platform's device, which
// keeps 64 reports per reader as hidraw does; its reports go through the real reader thread, the
// hand-over to the event loop and the segment-frame handler.
//
// The adapter model: the adapter sends a report every 10 ms (100 a second), carrying the meter bytes
// that arrived since the last one (at 2400 baud a byte takes 4.17 ms, so 2 or 3 while a frame comes
// in), and an idle report otherwise. Its period is longer than a byte time, or idle reports would cut
// frames apart. The meter sends a 14-byte segment frame four times a second.
#include "link/hid_device_controller.h"
#include "meter/headless_window.h"
#include "meter/startup.h"
#include "meter/usb_report_handlers.h"
#include "tests/support/process_usage.h"
#include "tests/support/test_hid_platform.h"

#include <QCoreApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <sys/resource.h>
#include <thread>

namespace {

using namespace kx::link;
using Clock = std::chrono::steady_clock;

using kx::link::test::TestHidPlatform;
using kx::test::cpuSeconds;

constexpr int kSeconds = 3;
constexpr auto kStall = std::chrono::milliseconds(1000);
constexpr auto kReportPeriod = std::chrono::milliseconds(10);
constexpr double kByteSeconds = 10.0 / 2400;
constexpr double kFramePeriodSeconds = 0.25;
const std::vector<std::uint8_t> kFrame{0x16, 0x28, 0x35, 0x4D, 0x5B, 0x61, 0x7F, 0x82, 0x97, 0xA0, 0xB0, 0xC0, 0xD4, 0xE0};

std::shared_ptr<TestHidPlatform> platformWithAdapter()
{
    auto platform = std::make_shared<TestHidPlatform>();
    kx::link::test::TestHidDevice adapter;
    adapter.InstanceID = "adapter";
    platform->plug(adapter);
    return platform;
}

// The adapter plugged in, listed and claimed.
struct AdapterRig {
    // Runs the event loop until the reader has the adapter open.
    void awaitReader()
    {
        while (platform->readChannels("adapter") == 0)
            QCoreApplication::processEvents();
    }

    std::shared_ptr<TestHidPlatform> platform = platformWithAdapter();
    THidDeviceController controller{platform};
    THidDevice *device = controller.ClaimByIndex(0);
};

void readFor(benchmark::State &state, bool meterOn, bool stall = false)
{
    AdapterRig rig;
    TestHidPlatform &platform = *rig.platform;
    THidDevice *device = rig.device;

    kx::meter::HeadlessWindow window;
    kx::meter::Meter meter(kx::meter::buildProfileFlags());
    kx::meter::startProfile(meter);
    kx::meter::UsbReports reports;
    std::int64_t received = 0;
    std::int64_t lost = 0;
    device->SetDataLostHandler([&](THidDevice *, std::uint32_t n) { lost += n; });
    device->SetDataHandler([&](THidDevice *, std::uint8_t id, const std::uint8_t *data, std::uint16_t size) {
        const kx::meter::UsbReportResult result = kx::meter::HidSegmentData(meter, window.user, reports, id, data, size);
        if (result.frame)
            (void)window.apply(*result.frame);
        ++received;
    });
    rig.awaitReader();

    for (auto _ : state) {
        std::atomic<bool> stop = false;
        std::atomic<double> adapterCpu = 0;
        std::thread host([&] {
            const auto start = Clock::now();
            auto due = start;
            std::size_t sentBytes = 0;
            while (!stop && meterOn) {
                due += kReportPeriod;
                std::this_thread::sleep_until(due);
                // Meter bytes that have arrived by now: frames every 250 ms, a byte every 4.17 ms.
                const double t = std::chrono::duration<double>(Clock::now() - start).count();
                const auto frames = static_cast<std::size_t>(t / kFramePeriodSeconds);
                const double intoFrame = t - static_cast<double>(frames) * kFramePeriodSeconds;
                const std::size_t arrived =
                    frames * kFrame.size() + std::min(kFrame.size(), static_cast<std::size_t>(intoFrame / kByteSeconds));
                std::vector<std::uint8_t> report(8, 0);
                const std::size_t n = std::min<std::size_t>(arrived - sentBytes, 7);
                report[0] = static_cast<std::uint8_t>(0xF0 | n);
                for (std::size_t i = 0; i < n; ++i)
                    report[1 + i] = kFrame[(sentBytes + i) % kFrame.size()];
                sentBytes += n;
                platform.sendReport("adapter", report);
            }
            adapterCpu = cpuSeconds(RUSAGE_THREAD);
        });
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        const auto wallBefore = Clock::now();
        received = 0;
        lost = 0;
        const std::uint64_t droppedBefore = platform.droppedReports("adapter");
        const std::int64_t decodedBefore = window.decoderRuns;
        if (stall)
            QTimer::singleShot(1000, QCoreApplication::instance(), [] { std::this_thread::sleep_for(kStall); });
        QTimer::singleShot(kSeconds * 1000, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        stop = true;
        host.join();
        const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
        const double cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore - adapterCpu;
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["reports_per_s"] = static_cast<double>(received) / wall;
        state.counters["frames_per_s"] = static_cast<double>(window.decoderRuns - decodedBefore) / wall;
        state.counters["lost_reports"] =
            static_cast<double>(lost) + static_cast<double>(platform.droppedReports("adapter") - droppedBefore);
    }
    device->SetDataHandler({});
}

// The device sends as fast as the reader takes its reports; the handler only counts them.
void BM_ReportsHandedOverAtFullSpeed(benchmark::State &state)
{
    AdapterRig rig;
    TestHidPlatform &platform = *rig.platform;
    THidDevice *device = rig.device;
    std::int64_t received = 0;
    device->SetDataHandler([&](THidDevice *, std::uint8_t, const std::uint8_t *, std::uint16_t) { ++received; });
    rig.awaitReader();

    for (auto _ : state) {
        std::atomic<bool> stop = false;
        std::thread host([&] {
            const std::vector<std::uint8_t> idle{0xF0, 0, 0, 0, 0, 0, 0, 0};
            while (!stop)
                platform.streamReport("adapter", idle);
        });
        received = 0;
        const auto wallBefore = Clock::now();
        QTimer::singleShot(kSeconds * 1000, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
        const std::int64_t handedOver = received;
        stop = true;
        device->SetDataHandler({}); // frees a sender waiting on a full channel
        host.join();
        state.SetIterationTime(wall);
        state.counters["reports_per_s"] = static_cast<double>(handedOver) / wall;
    }
}

void BM_IdleReader(benchmark::State &state) { readFor(state, false); }
void BM_Reading2400BaudThroughAdapter(benchmark::State &state) { readFor(state, true); }
void BM_WindowStalledOneSecond(benchmark::State &state) { readFor(state, true, true); }

BENCHMARK(BM_IdleReader)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reading2400BaudThroughAdapter)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowStalledOneSecond)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportsHandedOverAtFullSpeed)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
