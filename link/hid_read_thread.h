// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/hid_platform.h"
#include "link/hid_report_descriptor.h"
#include "link/unique_fd.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QSocketNotifier;

namespace kx::link {

// The reader of one device's input reports. It reads in its own thread as fast as the device sends,
// into a queue, so that the system's own small queue (hidraw keeps 64 reports, 0.64 s of the
// adapter) never overflows while the user-interface thread is busy. That thread takes the queued
// reports, and the reads that could not be started, in order and one at a time. The reader never
// touches program state.
class THidDeviceReadThread : public std::enable_shared_from_this<THidDeviceReadThread> {
public:
    // Pause after a read that could not be started (node not openable) before the next try, so
    // that a failing device does not flood the handler.
    static constexpr int kRetryPauseMs = 1000;
    // Reports the queue holds: over a minute of the adapter's hundred a second.
    static constexpr std::size_t kQueuedReports = 8192;
    // How long the user-interface thread hands reports over before it lets other events in, so
    // that a long queue is worked off without freezing the window.
    static constexpr std::chrono::milliseconds kHandOverSlice{10};

    // An error that says the device node is gone for good (unplugged): the reader ends after it.
    static bool NodeGone(std::uint32_t Error);

    struct Channel {
        std::shared_ptr<HidPlatform> platform;
        std::string DevicePath;
        HidInputReports reports;
        std::int32_t SleepTime = 100;
        std::size_t queueLength = kQueuedReports;
    };
    // Run on the user-interface thread, one at a time, in the order the reader met them.
    struct Delivery {
        std::function<void(std::uint8_t ReportID, const std::uint8_t *Data, std::uint16_t Size)> report;
        std::function<void(std::uint32_t Error)> error;
        // LOST reports did not fit in the full queue; said before the first report after them.
        std::function<void(std::uint32_t Lost)> lost;
    };

    // Starts reading at once; none when the system refuses a thread or its wake-up descriptors.
    // Call from the user-interface thread, which must run a Qt event loop for the hand-over.
    static std::shared_ptr<THidDeviceReadThread> Start(Channel channel, Delivery delivery);
    ~THidDeviceReadThread();
    THidDeviceReadThread(const THidDeviceReadThread &) = delete;
    THidDeviceReadThread &operator=(const THidDeviceReadThread &) = delete;

    // From the user-interface thread: ends the reader within one wait slice and waits for it.
    // Queued reports are dropped; none is delivered after this. Safe to call from a delivery.
    void Stop();

private:
    enum class Kind : std::uint8_t { Report, Error };
    struct Item {
        Kind kind = Kind::Report;
        std::uint32_t value = 0;      // bytes of a report (its ID byte included), or the error
        std::uint32_t lostBefore = 0; // reports lost just before this one
    };

    THidDeviceReadThread(Channel channel, Delivery delivery, UniqueFd ready, UniqueFd wake);

    void run();
    // Waits on the channel (or, with no channel, only for a stop) up to MS; the channel's poll
    // events, 0 when the time ran out, -1 when a stop was requested.
    int waitFor(int channel, int ms);
    // On the reader thread: queues one item (a report's bytes in BYTES), or counts it lost.
    void enqueue(Item item, const std::uint8_t *bytes);
    // On the user-interface thread: hands queued items over for one slice.
    void deliverQueued();
    // Takes the oldest item out of the queue (a report's bytes into m_delivered); false when empty.
    bool takeNext(Item &item);

    const Channel m_channel;
    const Delivery m_delivery;
    const std::size_t m_slot;     // bytes of one report in the queue
    const std::size_t m_capacity; // reports the queue holds
    UniqueFd m_ready;             // readable while reports wait for the user-interface thread
    UniqueFd m_wake;              // wakes the reader's wait when a stop is requested
    std::unique_ptr<QSocketNotifier> m_readyNotifier;
    std::thread m_thread;
    std::atomic<bool> m_stopRequested = false;

    std::mutex m_mutex; // guards the queue: m_items, m_bytes, m_head, m_size, m_lost
    std::vector<Item> m_items;
    std::vector<std::uint8_t> m_bytes; // m_slot bytes for each item
    std::size_t m_head = 0;
    std::size_t m_size = 0;
    std::uint32_t m_lost = 0;

    // The user-interface thread's own.
    std::vector<std::uint8_t> m_delivered; // the report being handed over
    bool m_delivering = false;
    bool m_stopped = false;
};

} // namespace kx::link
