// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/mqtt/broker_url.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct mosquitto;

namespace kx::mqtt {

// How to reach and greet the broker.
struct BrokerSettings {
    BrokerUrl url;
    std::optional<std::string> password;
    std::string caFile;   // mqtts://: the CA that signed the broker's certificate; empty: the system's
    std::string certFile; // a client certificate and its key, if the broker asks for one
    std::string keyFile;
    std::string clientId;
};

// What the broker said, handed out from inside read(), write() and tick().
struct BrokerEvents {
    // The broker answered the greeting: accepted when REFUSAL is empty, otherwise why not.
    std::function<void(const std::optional<std::string> &refusal)> answered;
    // The broker has the message MID (PUBACK).
    std::function<void(int mid)> acknowledged;
};

// Why a connection ended or could not be made.
struct BrokerFailure {
    std::string reason;
    // The TLS handshake failed: a certificate refused or not trusted, rather than a broker away.
    bool tls = false;
};

// One connection to the broker through libmosquitto, driven by its owner's poll loop from one
// thread: connect(), then read(), write() and tick() as the socket and time ask. A lost connection
// is not retried here; its owner makes a new client, which starts with nothing in flight.
class BrokerClient {
public:
    BrokerClient(const BrokerSettings &settings, BrokerEvents events);
    ~BrokerClient();
    BrokerClient(const BrokerClient &) = delete;
    BrokerClient &operator=(const BrokerClient &) = delete;

    // Starts connecting without waiting for the network; the greeting is answered through events.
    std::optional<BrokerFailure> connect();
    int socket() const;
    bool wantsWrite() const;
    std::optional<BrokerFailure> read();
    std::optional<BrokerFailure> write();
    // Keeps the connection alive (pings); at least once a second.
    std::optional<BrokerFailure> tick();

    // Queues a message with QoS 1; its id, or -1 when it cannot be queued.
    int publish(const std::string &topic, std::string_view payload, bool retain);
    // Says goodbye, so that the broker does not send the last will.
    void disconnect();

    static constexpr int kKeepAliveSeconds = 15;

private:
    std::optional<BrokerFailure> failure(int rc) const;

    mosquitto *mosq_ = nullptr;
    BrokerSettings settings_;
    BrokerEvents events_;
    // The library's last error in words (OpenSSL's reason for a failed handshake).
    std::string lastError_;
};

// The will and status topics of a prefix, and what they say.
std::string statusTopic(const BrokerUrl &url);
inline constexpr std::string_view kOnline = "online";
inline constexpr std::string_view kOffline = "offline";

} // namespace kx::mqtt
