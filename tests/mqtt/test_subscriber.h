// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;

namespace kx::test {

struct Received {
    std::string topic;
    std::string payload;
    bool retained = false;
};

// A subscriber through libmosquitto on 127.0.0.1:PORT, to TOPIC with QoS 1. Its session is kept by
// the broker (clean session off, a fixed id), so what is published while it reconnects after a
// broker restart still reaches it. Connects again by itself.
class TestSubscriber {
public:
    TestSubscriber(int port, const std::string &topic, const std::string &id, const std::string &user = {},
                   const std::string &password = {});
    ~TestSubscriber();
    TestSubscriber(const TestSubscriber &) = delete;
    TestSubscriber &operator=(const TestSubscriber &) = delete;

    // Waits up to TIMEOUT until DONE holds for what has arrived; what has arrived then.
    std::vector<Received> waitFor(const std::function<bool(const std::vector<Received> &)> &done,
                                  std::chrono::milliseconds timeout);
    bool subscribed(std::chrono::milliseconds timeout);

private:
    mosquitto *mosq_ = nullptr;
    std::string topic_;
    // Guards what has arrived and whether the subscription stands.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Received> received_;
    bool subscribed_ = false;
};

} // namespace kx::test
