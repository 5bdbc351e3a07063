// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/mqtt/mqtt_output.h"

#include "tools/common/tool_text.h"
#include "log/moment_text.h"

#include <chrono>

namespace kx::mqtt {

MqttOutput::MqttOutput(ReadingQueue &queue, BrokerPublisher &publisher, BrokerPublisher::Say say)
    : queue_(queue), publisher_(publisher), say_(std::move(say))
{
}

// The time is taken once, so a failed frame's payload and any overflow notice it causes carry the
// same moment. For a failure, the decoder's JSON loses its first character, which must be the
// opening brace, and gets "time" and "count" spliced in front: the third failure of {"error": "x"}
// becomes {"time": "T", "count": 3, "error": "x"}.
void MqttOutput::line(std::string_view json, bool failed)
{
    const std::string time = log::momentText(std::chrono::system_clock::now());
    Added added;
    if (failed) {
        ++failures_;
        std::string payload = "{\"time\": \"" + time + "\", \"count\": " + std::to_string(failures_) + ", ";
        payload += json.substr(1);
        added = queue_.add(Topic::Error, payload);
    } else {
        added = queue_.addReading(time, json);
    }
    // The publisher is woken after every line, even when nothing could be queued.
    queued(added, time);
    publisher_.wake();
}

// storeFailing_ makes a failing store speak once when it starts failing and once when it recovers,
// not on every line; while it fails, drops are not counted.
void MqttOutput::queued(const Added &added, const std::string &time)
{
    if (added.error) {
        if (!storeFailing_)
            say_("cannot queue for the broker in " + queue_.path() + " (" + *added.error +
                 "); readings are lost for the broker until it can");
        storeFailing_ = true;
        return;
    }
    if (storeFailing_)
        say_("readings are queued for the broker again");
    storeFailing_ = false;
    if (added.droppedOldest) {
        // dropped_ is never reset, so each later notice reports the total for the whole run, not
        // just the current overflow.
        ++dropped_;
        if (overflowing_)
            return;
        overflowing_ = true;
        const std::string text = "the queue " + queue_.path() + " is full (" + std::to_string(queue_.limit()) +
                                 " messages): the oldest readings are dropped until the broker takes them";
        say_(text);
        notice(time, text);
    } else if (overflowing_) {
        overflowing_ = false;
        const std::string text = std::to_string(dropped_) + " readings were dropped while the queue was full";
        say_(text);
        notice(time, text);
    }
}

// The text is escaped as a JSON string, and the notice carries the running dropped_ total; whether
// it was queued is not checked.
void MqttOutput::notice(const std::string &time, const std::string &text)
{
    std::string payload = "{\"time\": \"" + time + "\", \"error\": ";
    tools::appendJsonString(payload, text);
    payload += ", \"dropped\": " + std::to_string(dropped_) + "}";
    // Said through the queue, so that it reaches the broker with the readings, in their order.
    queue_.add(Topic::Notice, payload);
}

void MqttOutput::close()
{
    // Only an overflow still under way has anything left to say; one that ended already said its
    // count in queued().
    if (!overflowing_)
        return;
    const std::string text = std::to_string(dropped_) + " readings were dropped while the queue was full";
    say_(text);
    notice(log::momentText(std::chrono::system_clock::now()), text);
}

} // namespace kx::mqtt
