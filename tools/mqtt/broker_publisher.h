// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/unique_fd.h"
#include "tools/mqtt/broker_client.h"
#include "tools/mqtt/reading_queue.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kx::mqtt {

// Sends what the queue holds to the broker, in order, on a thread of its own, and removes each
// message once the broker acknowledges it. A broker that is away, goes away or restarts is tried
// again and again, more slowly each time up to some seconds apart; meanwhile the queue keeps what
// arrives. Every new connection starts again from the oldest message not acknowledged, so a
// message may arrive twice (readings carry their number for that), never not at all.
class BrokerPublisher {
public:
    using Say = std::function<void(const std::string &line)>;

    BrokerPublisher(BrokerSettings settings, ReadingQueue &queue, Say say);
    // Ends the thread at once; what is not acknowledged stays queued for the next start.
    ~BrokerPublisher();
    BrokerPublisher(const BrokerPublisher &) = delete;
    BrokerPublisher &operator=(const BrokerPublisher &) = delete;

    // Starts the thread and waits up to WAIT for the broker's answer to the first greeting. The
    // message, in one line, when the broker refuses the user name, password or certificate: a
    // setting to mend, not an outage to wait out. A broker that cannot be reached is none.
    std::optional<std::string> start(std::chrono::milliseconds wait);
    // The queue holds more: send it.
    void wake();
    // Waits until the queue is empty, or until the broker has acknowledged nothing for IDLE; then
    // says "offline" and goodbye, and ends the thread. Returns how many messages stay queued.
    std::int64_t finish(std::chrono::milliseconds idle);

    // Messages handed to the broker and not acknowledged yet, at the most.
    static constexpr std::size_t kInFlight = 100;

private:
    enum class Start { Waiting, Connected, Unreachable, Refused };
    using Clock = std::chrono::steady_clock;

    void run();
    void step();
    void connect();
    void answered(const std::optional<std::string> &refusal);
    void acknowledged(int mid);
    void lost(const BrokerFailure &failure);
    void handOver();
    // Gives the start its outcome, unless it has one: true when this did.
    bool settle(Start outcome, const std::string &message);
    bool finished();

    BrokerSettings settings_;
    ReadingQueue &queue_;
    Say say_;
    std::string address_;
    link::UniqueFd wake_;
    std::thread thread_;

    // Guards the start's outcome and the finish request, between the caller and the thread.
    std::mutex mutex_;
    std::condition_variable changed_;
    Start start_ = Start::Waiting;
    std::string startMessage_;
    bool stop_ = false;
    std::optional<std::chrono::milliseconds> finishIdle_;

    // The thread's own.
    std::unique_ptr<BrokerClient> client_;
    bool connected_ = false;
    std::optional<std::string> refusal_;
    std::map<int, std::int64_t> inFlight_; // message id of the library -> queue id
    std::int64_t handedUpTo_ = 0;
    Clock::time_point retryAt_{};
    std::chrono::milliseconds backoff_{};
    Clock::time_point lastProgress_{};
    std::optional<Clock::time_point> finishFrom_;
    int goodbyeMid_ = -1;
    Clock::time_point lastSync_{};
    bool outageSaid_ = false;
};

} // namespace kx::mqtt
