// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/hid_platform.h"
#include "link/unique_fd.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace kx::link {

// Sends feature reports on a worker thread. A feature report is a control transfer that a stalled
// adapter can hold for seconds (the kernel gives up after five); the user-interface thread must
// not wait for it. The answer comes back on the thread that made the sender, or, when the device
// has not answered within the bound, a time-out does. One report at a time: while a device still
// holds the last one, another is refused at once (EBUSY).
class HidFeatureSender : public QObject {
public:
    // 0 when the device took the report; else the system's error code (ETIMEDOUT past the bound).
    using Done = std::function<void(int Error)>;

    explicit HidFeatureSender(std::chrono::milliseconds bound, QObject *parent = nullptr);
    // Waits for a report the device still holds (at most the kernel's own limit).
    ~HidFeatureSender() override;
    HidFeatureSender(const HidFeatureSender &) = delete;
    HidFeatureSender &operator=(const HidFeatureSender &) = delete;

    // Sends REPORT (first byte the report ID) on CHANNEL, a read-write channel of PLATFORM's; an
    // invalid CHANNEL fails with errno as it stands. DONE runs later, always, exactly once.
    void send(std::shared_ptr<HidPlatform> platform, UniqueFd channel, std::vector<std::uint8_t> report, Done done);

private:
    // On this thread: the worker's answer.
    void answered(int error);
    void finishLater(Done done, int error);

    const std::chrono::milliseconds m_bound;
    QTimer m_deadline;
    Done m_pending; // the caller of the report in flight, until answered or timed out
    bool m_busy = false;
    std::thread m_worker;
};

} // namespace kx::link
