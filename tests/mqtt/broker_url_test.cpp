// SPDX-License-Identifier: GPL-3.0-or-later
// Broker URLs as users write them, and the ones refused with a reason (a password above all).

#include "tools/mqtt/broker_url.h"

#include <gtest/gtest.h>

namespace {

using kx::mqtt::BrokerUrl;
using kx::mqtt::parseBrokerUrl;

TEST(BrokerUrl, ReadsSchemeUserHostPortAndPrefix)
{
    const struct {
        const char *text;
        bool tls;
        const char *user;
        const char *host;
        int port;
        const char *prefix;
        const char *address;
    } cases[] = {
        {"mqtt://broker/lab/bench1", false, "", "broker", 1883, "lab/bench1", "mqtt://broker:1883"},
        {"mqtts://broker.lab:8884/lab/bench1/", true, "", "broker.lab", 8884, "lab/bench1", "mqtts://broker.lab:8884"},
        {"mqtts://meter@10.0.0.5/m", true, "meter", "10.0.0.5", 8883, "m", "mqtts://10.0.0.5:8883"},
        {"mqtt://[::1]:1884/a/b", false, "", "::1", 1884, "a/b", "mqtt://[::1]:1884"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseBrokerUrl(c.text);
        ASSERT_TRUE(std::holds_alternative<BrokerUrl>(parsed)) << std::get<std::string>(parsed);
        const BrokerUrl &url = std::get<BrokerUrl>(parsed);
        EXPECT_EQ(url.tls, c.tls);
        EXPECT_EQ(url.user, c.user);
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.prefix, c.prefix);
        EXPECT_EQ(kx::mqtt::brokerAddress(url), c.address);
    }
}

TEST(BrokerUrl, RefusesWhatCannotWorkAndSaysWhy)
{
    const struct {
        const char *text;
        const char *says;
    } cases[] = {
        {"mqtt://meter:secret@broker/lab", "password does not go in the URL"},
        {"http://broker/lab", "no broker URL"},
        {"mqtt://broker", "no topic prefix"},
        {"mqtt://broker/", "no topic prefix"},
        {"mqtt://broker/lab/+", "no +, # or empty levels"},
        {"mqtt://broker/lab//b", "no +, # or empty levels"},
        {"mqtt://broker:0/lab", "not a port number"},
        {"mqtt://broker:70000/lab", "not a port number"},
        {"mqtt://broker:/lab", "not a port number"},
        {"mqtt://:1883/lab", "names no host"},
        {"mqtt://@broker/lab", "empty user name"},
        {"mqtt://[::1/lab", "does not close it"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseBrokerUrl(c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
        EXPECT_NE(std::get<std::string>(parsed).find(c.says), std::string::npos) << std::get<std::string>(parsed);
    }
}

} // namespace
