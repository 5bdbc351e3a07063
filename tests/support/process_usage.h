// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <fstream>
#include <string>

namespace kx::test {

// CPU time, user and system, of the whole process (RUSAGE_SELF) or of the calling thread
// (RUSAGE_THREAD), in seconds.
inline double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU time of every thread of process PID so far, in seconds, from the scheduler's own account in
// /proc (in nanoseconds, where /proc/PID/stat counts ticks of 10 ms, too coarse for a process that
// takes a fraction of a percent); -1 when the process is gone. Threads that ended are not counted.
inline double processCpuSeconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (!dir)
        return -1;
    double seconds = 0;
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        double nanoseconds = 0;
        if (schedstat >> nanoseconds)
            seconds += nanoseconds / 1e9;
    }
    closedir(dir);
    return seconds;
}

// The process's resident memory in kilobytes, from /proc; -1 when it cannot be read.
inline long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Runs the event loop for `milliseconds` and returns the share of one core the whole process used
// meanwhile (user and system time over wall time).
inline double coreShareWhileIdle(int milliseconds)
{
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    // An event loop that sleeps between events, so the test's own waiting costs nothing.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return (cpuSeconds(RUSAGE_SELF) - cpuBefore) / (double(wall.nsecsElapsed()) / 1e9);
}

} // namespace kx::test
