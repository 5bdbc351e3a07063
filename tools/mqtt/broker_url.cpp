// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/mqtt/broker_url.h"

#include <mosquitto.h>

#include <charconv>

namespace kx::mqtt {

namespace {

// Each scheme gives TLS and a default port, which an explicit :port replaces.
constexpr struct {
    std::string_view scheme;
    bool tls;
    int port;
} kSchemes[] = {
    {"mqtt://", false, 1883},
    {"mqtts://", true, 8883},
};

// from_chars must consume every character. '8883' gives 8883, '80x' stops early and is refused, ''
// is refused, and '0' or '70000' fail the range.
std::variant<int, std::string> portNumber(std::string_view digits)
{
    int port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535)
        return "'" + std::string(digits) + "' is not a port number (1 to 65535)";
    return port;
}

} // namespace

std::variant<BrokerUrl, std::string> parseBrokerUrl(std::string_view text)
{
    // Taken before the scheme is stripped, so messages quote the whole text given.
    const std::string quoted = "'" + std::string(text) + "'";
    BrokerUrl url;
    bool known = false;
    for (const auto &s : kSchemes) {
        if (text.starts_with(s.scheme)) {
            text.remove_prefix(s.scheme.size());
            url.tls = s.tls;
            url.port = s.port;
            known = true;
        }
    }
    if (!known)
        return quoted + " is no broker URL: mqtt://host[:port]/topic/prefix, or mqtts:// for TLS";

    const std::size_t slash = text.find('/');
    std::string_view authority = text.substr(0, slash);
    std::string_view prefix = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
    while (prefix.ends_with('/'))
        prefix.remove_suffix(1);
    if (prefix.empty())
        return quoted + " names no topic prefix: mqtt://host/lab/bench1 publishes to lab/bench1/reading";
    url.prefix = prefix;
    // The library check refuses + and #. The separate // check catches empty levels inside the
    // prefix.
    if (mosquitto_pub_topic_check2(url.prefix.data(), url.prefix.size()) != MOSQ_ERR_SUCCESS ||
        url.prefix.find("//") != std::string::npos)
        return "'" + url.prefix + "' is no topic prefix: no +, # or empty levels";

    // rfind makes only the last @ separate the user from the host.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        url.user = authority.substr(0, at);
        authority.remove_prefix(at + 1);
        if (url.user.find(':') != std::string::npos)
            return "a password does not go in the URL, where ps shows it: use --mqtt-password-file or "
                   "KX52B_MQTT_PASSWORD";
        if (url.user.empty())
            return quoted + " has an empty user name";
    }
    // An IPv6 address stands in brackets, since its colons are not the port's.
    std::string_view host = authority;
    std::string_view afterHost;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return quoted + " opens a [ around the host and does not close it";
        host = authority.substr(1, close - 1);
        afterHost = authority.substr(close + 1);
    } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        afterHost = authority.substr(colon);
    }
    if (host.empty())
        return quoted + " names no host";
    url.host = host;
    if (!afterHost.empty()) {
        if (!afterHost.starts_with(':'))
            return quoted + " has something other than :port after the host";
        const auto number = portNumber(afterHost.substr(1));
        if (const auto *error = std::get_if<std::string>(&number))
            return *error;
        url.port = std::get<int>(number);
    }
    return url;
}

std::string brokerAddress(const BrokerUrl &url)
{
    const bool bracketed = url.host.find(':') != std::string::npos;
    return std::string(url.tls ? "mqtts://" : "mqtt://") + (bracketed ? "[" + url.host + "]" : url.host) + ":" +
           std::to_string(url.port);
}

} // namespace kx::mqtt
