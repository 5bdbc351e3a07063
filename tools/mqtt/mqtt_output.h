// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/mqtt/broker_publisher.h"
#include "tools/mqtt/reading_queue.h"

#include <cstdint>
#include <string_view>

namespace kx::mqtt {

// The decoder's lines on their way to the broker: a reading is queued with its number and time, a
// frame that failed goes to the error topic with its time and how many have failed in this run.
// A queue that overflows is said once when it starts dropping and once when it stops, on standard
// error and on the error topic, with the count of readings dropped.
class MqttOutput {
public:
    MqttOutput(ReadingQueue &queue, BrokerPublisher &publisher, BrokerPublisher::Say say);

    // One JSON line of the decoder; FAILED when its "error" is set.
    void line(std::string_view json, bool failed);
    // The input has ended: says what was dropped, if the queue is still full.
    void close();

private:
    void queued(const Added &added, const std::string &time);
    void notice(const std::string &time, const std::string &text);

    ReadingQueue &queue_;
    BrokerPublisher &publisher_;
    BrokerPublisher::Say say_;
    std::int64_t failures_ = 0;
    std::int64_t dropped_ = 0;
    bool overflowing_ = false;
    bool storeFailing_ = false;
};

} // namespace kx::mqtt
