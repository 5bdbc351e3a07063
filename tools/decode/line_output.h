// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iosfwd>
#include <string>

namespace kx::mqtt {
class MqttOutput;
}

namespace kx::tools {

// Where the decoder's JSON lines go: standard output unless quiet, the broker when one is named,
// and no more than --frames of them, so that a block holding several frames cannot give more.
class LineOutput {
public:
    // LIMIT 0: no limit.
    LineOutput(std::ostream &out, bool quiet, int limit) : out_(out), quiet_(quiet), left_(limit), limited_(limit > 0) {}

    void setBroker(mqtt::MqttOutput *broker) { broker_ = broker; }
    // One line; FAILED when its "error" is set.
    void line(const std::string &json, bool failed);
    // Hands what was printed on, so that a live stream is seen as it comes.
    void flush();
    bool full() const { return limited_ && left_ == 0; }

private:
    std::ostream &out_;
    bool quiet_;
    int left_;
    bool limited_;
    mqtt::MqttOutput *broker_ = nullptr;
};

} // namespace kx::tools
