// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/mqtt/test_subscriber.h"

#include <mosquitto.h>

namespace kx::test {

namespace {

// The pointer given as userdata to mosquitto_new is this subscriber, and every callback gets it
// back here.
TestSubscriber &owner(void *object) { return *static_cast<TestSubscriber *>(object); }

} // namespace

TestSubscriber::TestSubscriber(int port, const std::string &topic, const std::string &id, const std::string &user,
                               const std::string &password)
    : topic_(topic)
{
    mosquitto_lib_init();
    // clean_session false under a fixed id makes the broker keep the subscription and QoS 1
    // messages while this client is away.
    mosq_ = mosquitto_new(id.c_str(), false, this);
    if (!user.empty())
        mosquitto_username_pw_set(mosq_, user.c_str(), password.c_str());
    // Reconnects after a fixed 1 s, with no growing backoff, so a restarted broker is found again
    // quickly.
    mosquitto_reconnect_delay_set(mosq_, 1, 1, false);
    // Subscribes on every successful connect, reconnects included.
    mosquitto_connect_callback_set(mosq_, [](mosquitto *mosq, void *object, int rc) {
        if (rc == 0)
            mosquitto_subscribe(mosq, nullptr, owner(object).topic_.c_str(), 1);
    });
    // The callbacks run on the thread that mosquitto_loop_start creates, hence the lock and the
    // notify for threads waiting in waitFor or subscribed.
    mosquitto_subscribe_callback_set(mosq_, [](mosquitto *, void *object, int, int, const int *) {
        TestSubscriber &self = owner(object);
        std::lock_guard lock(self.mutex_);
        self.subscribed_ = true;
        self.changed_.notify_all();
    });
    mosquitto_message_callback_set(mosq_, [](mosquitto *, void *object, const mosquitto_message *message) {
        TestSubscriber &self = owner(object);
        std::lock_guard lock(self.mutex_);
        // The payload is copied by its length, since it need not end in a null byte.
        self.received_.push_back({message->topic,
                                  std::string(static_cast<const char *>(message->payload), std::size_t(message->payloadlen)),
                                  message->retain});
        self.changed_.notify_all();
    });
    // The connect is asynchronous, so the constructor returns at once and subscribed() is how a
    // caller learns that the subscription stands.
    mosquitto_connect_async(mosq_, "127.0.0.1", port, 30);
    mosquitto_loop_start(mosq_);
}

TestSubscriber::~TestSubscriber()
{
    mosquitto_disconnect(mosq_);
    mosquitto_loop_stop(mosq_, false);
    mosquitto_destroy(mosq_);
}

std::vector<Received> TestSubscriber::waitFor(const std::function<bool(const std::vector<Received> &)> &done,
                                              std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // DONE is checked under the lock on each change. A copy of what has arrived is returned even
    // on timeout, so the caller asserts on the content.
    changed_.wait_for(lock, timeout, [&] { return done(received_); });
    return received_;
}

bool TestSubscriber::subscribed(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return subscribed_; });
}

} // namespace kx::test
