// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/mqtt/broker_publisher.h"
#include "tools/mqtt/mqtt_options.h"
#include "tools/mqtt/mqtt_output.h"
#include "tools/mqtt/reading_queue.h"

#include <memory>
#include <string>
#include <variant>

namespace kx::mqtt {

// --mqtt for a run of the decoder: the queue of its port and prefix, the publisher that empties it
// into the broker, and the output that fills it.
class MqttPublishing {
public:
    // Opens the queue in the state directory and greets the broker, waiting a few seconds for its
    // answer. The message, in one line, when the queue cannot be opened or the broker refuses.
    static std::variant<std::unique_ptr<MqttPublishing>, std::string> start(const MqttOptions &options,
                                                                           const std::string &port,
                                                                           BrokerPublisher::Say say);

    MqttOutput &output() { return *output_; }
    // The input has ended: waits while the broker takes what is queued, then says goodbye, and
    // what stays queued for the next start.
    void finish();

private:
    MqttPublishing() = default;

    BrokerPublisher::Say say_;
    std::unique_ptr<ReadingQueue> queue_;
    std::unique_ptr<BrokerPublisher> publisher_;
    std::unique_ptr<MqttOutput> output_;
};

} // namespace kx::mqtt
