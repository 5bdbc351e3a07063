// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/mqtt/broker_client.h"
#include "tools/mqtt/broker_url.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace kx::mqtt {

extern const char *const kMqttUsage;

// Messages the queue holds at the most: over a day of a meter streaming at 2400 bit/s (some 22
// readings a second), about 1.2 GB on the disk when full.
inline constexpr std::int64_t kDefaultQueueLimit = 2'000'000;

// Publishing to a broker: --mqtt URL and the options that go with it.
struct MqttOptions {
    std::optional<BrokerUrl> url;
    std::string caFile;
    std::string certFile;
    std::string keyFile;
    std::string passwordFile;
    std::int64_t queueLimit = kDefaultQueueLimit;
};

// Takes the broker options out of argv (argc shrinks) so the rest parses as before; the message
// says what is wrong with them.
std::variant<MqttOptions, std::string> takeMqttOptions(int &argc, char **argv);

// How to reach the broker: the password read from --mqtt-password-file or KX52B_MQTT_PASSWORD,
// the files checked, and a client id of this machine, PORT and prefix. The message says what is
// missing or unreadable.
std::variant<BrokerSettings, std::string> brokerSettings(const MqttOptions &options, const std::string &port);

} // namespace kx::mqtt
