// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace kx::mqtt {

// Where the readings go: mqtt://[user@]host[:port]/topic/prefix, or mqtts:// for TLS.
struct BrokerUrl {
    bool tls = false;
    std::string host;
    int port = 0;
    std::string user;   // empty: the broker is asked without a user name
    std::string prefix; // the topics' first levels, without a slash at either end
};

// The URL, or the message saying what is wrong with it. A password in it is refused: the command
// line shows in ps.
std::variant<BrokerUrl, std::string> parseBrokerUrl(std::string_view text);

// "mqtt://host:port" (user and prefix left out), for messages.
std::string brokerAddress(const BrokerUrl &url);

} // namespace kx::mqtt
