// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/mqtt/broker_client.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>

namespace kx::mqtt {

namespace {

// libmosquitto keeps its state in the process; it is set up once, before the first client.
struct Library {
    Library() { mosquitto_lib_init(); }
    ~Library() { mosquitto_lib_cleanup(); }
};

constexpr const char *kSystemCertificates = "/etc/ssl/certs";

BrokerClient &owner(void *object) { return *static_cast<BrokerClient *>(object); }

} // namespace

std::string statusTopic(const BrokerUrl &url) { return url.prefix + "/status"; }

BrokerClient::BrokerClient(const BrokerSettings &settings, BrokerEvents events)
    : settings_(settings), events_(std::move(events))
{
    static Library library;
    mosq_ = mosquitto_new(settings_.clientId.c_str(), true, this);
    if (!mosq_)
        return;
    // The owner bounds what is in flight; the library need not hold any back.
    mosquitto_max_inflight_messages_set(mosq_, 0);
    mosquitto_connect_callback_set(mosq_, [](mosquitto *, void *object, int rc) {
        BrokerClient &client = owner(object);
        if (client.events_.answered)
            client.events_.answered(rc == 0 ? std::nullopt : std::optional<std::string>(mosquitto_connack_string(rc)));
    });
    mosquitto_publish_callback_set(mosq_, [](mosquitto *, void *object, int mid) {
        BrokerClient &client = owner(object);
        if (client.events_.acknowledged)
            client.events_.acknowledged(mid);
    });
    mosquitto_log_callback_set(mosq_, [](mosquitto *, void *object, int level, const char *text) {
        if (level & MOSQ_LOG_ERR)
            owner(object).lastError_ = text;
    });
}

BrokerClient::~BrokerClient()
{
    if (mosq_)
        mosquitto_destroy(mosq_);
}

std::optional<BrokerFailure> BrokerClient::failure(int rc) const
{
    if (rc == MOSQ_ERR_SUCCESS)
        return std::nullopt;
    const int error = errno;
    BrokerFailure failed;
    // A broker that refuses the client's certificate ends the connection once the handshake is
    // done: the library sees a protocol error, or OpenSSL's alert when it reads it first.
    const bool tlsEnded = settings_.url.tls && rc == MOSQ_ERR_ERRNO && error == EPROTO;
    failed.tls = rc == MOSQ_ERR_TLS || rc == MOSQ_ERR_TLS_HANDSHAKE || tlsEnded || lastError_.starts_with("OpenSSL Error");
    if (failed.tls && !lastError_.empty())
        // "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed": the words at the end.
        failed.reason = "TLS: " + lastError_.substr(lastError_.rfind(':') + 1);
    else if (tlsEnded)
        failed.reason = "TLS: the broker ended the connection (does it want a client certificate?)";
    else if (rc == MOSQ_ERR_ERRNO)
        failed.reason = std::strerror(error);
    else
        failed.reason = mosquitto_strerror(rc);
    return failed;
}

std::optional<BrokerFailure> BrokerClient::connect()
{
    if (!mosq_)
        return BrokerFailure{"out of memory"};
    const BrokerUrl &url = settings_.url;
    const std::string status = statusTopic(url);
    int rc = mosquitto_will_set(mosq_, status.c_str(), int(kOffline.size()), kOffline.data(), 1, true);
    if (rc == MOSQ_ERR_SUCCESS && !url.user.empty())
        rc = mosquitto_username_pw_set(mosq_, url.user.c_str(), settings_.password ? settings_.password->c_str() : nullptr);
    if (rc == MOSQ_ERR_SUCCESS && url.tls) {
        const auto given = [](const std::string &path) { return path.empty() ? nullptr : path.c_str(); };
        // Without a CA file the broker's certificate must be signed by a CA the system trusts.
        rc = mosquitto_tls_set(mosq_, given(settings_.caFile), settings_.caFile.empty() ? kSystemCertificates : nullptr,
                               given(settings_.certFile), given(settings_.keyFile), nullptr);
        if (rc != MOSQ_ERR_SUCCESS)
            return BrokerFailure{"TLS set-up: " + std::string(mosquitto_strerror(rc)), true};
    }
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_connect_async(mosq_, url.host.c_str(), url.port, kKeepAliveSeconds);
    return failure(rc);
}

int BrokerClient::socket() const { return mosq_ ? mosquitto_socket(mosq_) : -1; }

bool BrokerClient::wantsWrite() const { return mosq_ && mosquitto_want_write(mosq_); }

std::optional<BrokerFailure> BrokerClient::read() { return failure(mosquitto_loop_read(mosq_, 1)); }

std::optional<BrokerFailure> BrokerClient::write() { return failure(mosquitto_loop_write(mosq_, 1)); }

std::optional<BrokerFailure> BrokerClient::tick() { return failure(mosquitto_loop_misc(mosq_)); }

int BrokerClient::publish(const std::string &topic, std::string_view payload, bool retain)
{
    int mid = -1;
    if (mosquitto_publish(mosq_, &mid, topic.c_str(), int(payload.size()), payload.data(), 1, retain) != MOSQ_ERR_SUCCESS)
        return -1;
    return mid;
}

void BrokerClient::disconnect() { mosquitto_disconnect(mosq_); }

} // namespace kx::mqtt
