// SPDX-License-Identifier: GPL-3.0-or-later
// The five-digit decoder publishing to a local mosquitto: readings a second published and
// acknowledged, the decoder's CPU with a meter streaming at its line rate, and what a ten-minute
// broker outage leaves: the decoder's memory and the queue on the disk. The outage's ten minutes of
// readings (2400 bit/s, some 22 a second) are fed as fast as the decoder takes them rather than
// waited out; the queue holds the same readings either way. "--json" prints the figures for the
// table of figures.

#include "bench/window/window_figures.h"
#include "tests/link/pty.h"
#include "tests/mqtt/test_broker.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <tuple>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char **environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double kLineRate2400 = 2400.0 / 10 / 11; // five-digit lines a second at 2400 bit/s
constexpr int kThroughputReadings = 20'000;
constexpr int kCpuSeconds = 20;
constexpr int kOutageSeconds = 600;

// A decoder run: its CPU time (user and system), peak memory and wall time.
struct Run {
    int status = -1;
    double cpuSeconds = 0;
    double peakMegabytes = 0;
    double wallSeconds = 0;
};

Run runDecoder(const std::vector<std::string> &arguments, const std::string &state,
               const std::function<void()> &meanwhile = {})
{
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(KX52B_DECODE_40K));
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        return run;
    posix_spawn_file_actions_destroy(&actions);
    if (meanwhile)
        meanwhile();
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string frame(int i)
{
    // Five digits that change from frame to frame, volts, automatic range.
    std::string line = "\x0A" "12345" "2101\x0D";
    line[1 + 4] = char('0' + i % 10);
    line[1 + 3] = char('0' + i / 10 % 10);
    return line;
}

std::string hexFrames(const std::string &directory, int count)
{
    const std::string path = directory + "/frames.hex";
    FILE *file = std::fopen(path.c_str(), "w");
    for (int i = 0; i < count; ++i) {
        for (const unsigned char byte : frame(i))
            std::fprintf(file, "%02X ", byte);
        std::fputc('\n', file);
    }
    std::fclose(file);
    return path;
}

// The meter on a pty at RATE frames a second, while the decoder reads it.
void stream(kx::link::test::Pty &pty, double rate, int seconds)
{
    const auto period = std::chrono::duration<double>(1.0 / rate);
    const Clock::time_point start = Clock::now();
    for (int i = 0; Clock::now() - start < std::chrono::seconds(seconds); ++i) {
        pty.write(frame(i));
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(period * (i + 1)));
    }
}

double directoryMegabytes(const std::string &directory)
{
    std::uintmax_t bytes = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(directory))
        if (entry.is_regular_file())
            bytes += entry.file_size();
    return double(bytes) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    const bool json = argc > 1 && std::strcmp(argv[1], "--json") == 0;
    kx::bench::Figures figures("bench_mqtt", json);
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    kx::test::TestBroker broker(dir.path());
    if (!broker.start()) {
        std::fprintf(stderr, "bench_mqtt: mosquitto does not start: %s\n", broker.log().toUtf8().constData());
        return 1;
    }
    const std::string url = "mqtt://127.0.0.1:" + std::to_string(broker.port()) + "/bench/";

    // As fast as the broker acknowledges: the run ends when the queue is empty.
    const Run fast = runDecoder({"--hex", "--quiet", "--mqtt", url + "fast", hexFrames(d, kThroughputReadings)},
                                d + "/state-fast");
    figures.add("acked_per_s", "Readings published and acknowledged a second", kThroughputReadings / fast.wallSeconds,
                "readings/s");

    // The meter streaming without a pause at the build's 2400 bit/s, and at 19200 bit/s (a pty
    // carries bytes at any pace, so only the feed differs).
    for (const auto &[key, rate, baud] : {std::tuple{"cpu_2400", kLineRate2400, "2400"},
                                          std::tuple{"cpu_19200", kLineRate2400 * 8, "19200"}}) {
        for (const bool publishing : {true, false}) {
            kx::link::test::Pty pty;
            std::vector<std::string> arguments = {"--port", pty.slavePath(), "--quiet", "--seconds",
                                                  std::to_string(kCpuSeconds)};
            if (publishing)
                arguments.insert(arguments.end(), {"--mqtt", url + "cpu" + baud});
            const Run run = runDecoder(arguments, d + "/state-cpu", [&] {
                std::this_thread::sleep_for(300ms); // the port opened
                stream(pty, rate, kCpuSeconds - 1);
            });
            figures.add(std::string(key) + (publishing ? "" : "_alone"),
                        std::string("CPU at ") + baud + " bit/s line rate" + (publishing ? ", publishing" : ", no broker"),
                        100.0 * run.cpuSeconds / run.wallSeconds, "% of a core");
        }
    }

    // Ten minutes of readings while the broker is away.
    broker.stop();
    const int outageReadings = int(kOutageSeconds * kLineRate2400);
    const std::string state = d + "/state-outage";
    const Run outage = runDecoder({"--hex", "--quiet", "--mqtt", url + "outage", hexFrames(d, outageReadings)}, state);
    const double queueMegabytes = directoryMegabytes(state);
    figures.add("outage_memory", "Decoder's peak memory, 10-minute outage", outage.peakMegabytes, "MB");
    figures.add("outage_queue", "Queue on the disk after a 10-minute outage", queueMegabytes, "MB");
    figures.add("bytes_per_reading", "Queue bytes a reading", queueMegabytes * 1e6 / outageReadings, "bytes");
    figures.print();
    return 0;
}
