// SPDX-License-Identifier: GPL-3.0-or-later
// CPU cost of an open port: idle, and with frames arriving at 19200 bit/s. Each run lets the event
// loop poll for a few seconds and reports the user-interface thread's CPU time as a share of the
// wall time.

#include "link/serial_port_driver.h"
#include "tests/link/pty.h"
#include "tests/support/process_usage.h"

#include <QCoreApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <sys/resource.h>
#include <thread>

namespace {

using kx::link::TSerialPortDriver;

// Each run lets the event loop go for this many seconds; the rates below divide by the measured
// wall time, not by this figure.
constexpr int kSeconds = 3;

void pollFor(benchmark::State &state, unsigned feedBaud)
{
    kx::link::test::Pty pty;
    TSerialPortDriver driver;
    driver.SetComPortDevice(pty.slavePath());
    driver.SetComPortSpeed(kx::link::TComPortBaudRate::br19200);
    std::int64_t bytes = 0;
    std::int64_t blocks = 0;
    driver.OnReceiveData = [&](TSerialPortDriver *, const char *, std::int32_t size) {
        bytes += size;
        ++blocks;
    };
    // If the port does not open, the case is reported as an error with the driver's message and no
    // run takes place.
    if (!driver.Connect()) {
        state.SkipWithError(driver.LastError().c_str());
        return;
    }
    for (auto _ : state) {
        std::atomic<bool> stop = false;
        // The meter: one 14-byte segment frame after the other, paced at the line rate.
        std::thread meter([&] {
            // A rate of 0 means no writer, which gives the idle figure.
            if (feedBaud == 0)
                return;
            const std::string frame = "\x16\x28\x35\x4D\x5B\x61\x7F\x82\x97\xA0\xB0\xC0\xD4\xE0";
            // Ten bit times per byte (start, eight data, stop): at 19200 that is 520833 ns, so a
            // 14-byte frame every 7.29 ms, about 1920 bytes a second.
            const auto byteTime = std::chrono::nanoseconds(10'000'000'000LL / feedBaud);
            auto due = std::chrono::steady_clock::now();
            while (!stop) {
                pty.write(frame);
                // The deadline moves on from the previous deadline, not from the time of waking,
                // so lateness in one sleep does not slow the rate.
                due += byteTime * static_cast<int>(frame.size());
                std::this_thread::sleep_until(due);
            }
        });
        // RUSAGE_THREAD counts only the thread that runs exec(), so the writer thread's CPU stays
        // out.
        const double cpuBefore = kx::test::cpuSeconds(RUSAGE_THREAD);
        const auto wallBefore = std::chrono::steady_clock::now();
        QTimer::singleShot(kSeconds * 1000, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        const double cpu = kx::test::cpuSeconds(RUSAGE_THREAD) - cpuBefore;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        // The writer is stopped and joined only after the loop has quit, so it keeps feeding for
        // the whole measured time.
        stop = true;
        meter.join();
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        // The same figure as cpu_percent, ten times larger.
        state.counters["cpu_ms_per_s"] = 1000.0 * cpu / wall;
        state.counters["blocks_per_s"] = static_cast<double>(blocks) / wall;
        state.counters["bytes_per_s"] = static_cast<double>(bytes) / wall;
    }
}

void BM_IdlePortPolledEvery50ms(benchmark::State &state) { pollFor(state, 0); }
void BM_FramesArrivingAt19200Baud(benchmark::State &state) { pollFor(state, 19200); }

BENCHMARK(BM_IdlePortPolledEvery50ms)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramesArrivingAt19200Baud)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
