// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/mqtt/mqtt_publishing.h"

#include "log/state_directory.h"

#include <chrono>
#include <csignal>

namespace kx::mqtt {

namespace {

using namespace std::chrono_literals;

// Long enough for a broker on the network to answer, short enough not to hold the meter up.
constexpr std::chrono::milliseconds kFirstAnswer = 5s;
// At the end, a broker that has taken nothing for this long is left to the next start.
constexpr std::chrono::milliseconds kFinishIdle = 5s;

} // namespace

std::variant<std::unique_ptr<MqttPublishing>, std::string> MqttPublishing::start(const MqttOptions &options,
                                                                               const std::string &port,
                                                                               BrokerPublisher::Say say)
{
    // A broker that hangs up in the middle of a write is a lost connection to retry, not the end
    // of the program (and a reader of standard output that goes away no longer stops the meter).
    std::signal(SIGPIPE, SIG_IGN);
    auto settings = brokerSettings(options, port);
    if (auto *error = std::get_if<std::string>(&settings))
        return *error;
    auto opened = ReadingQueue::open(log::stateDirectory().toStdString(), port, options.url->prefix, options.queueLimit);
    if (auto *error = std::get_if<std::string>(&opened))
        return *error;
    std::unique_ptr<MqttPublishing> publishing(new MqttPublishing);
    publishing->say_ = say;
    publishing->queue_ = std::move(std::get<std::unique_ptr<ReadingQueue>>(opened));
    publishing->publisher_ =
        std::make_unique<BrokerPublisher>(std::get<BrokerSettings>(settings), *publishing->queue_, say);
    if (std::optional<std::string> refused = publishing->publisher_->start(kFirstAnswer))
        return *refused;
    publishing->output_ = std::make_unique<MqttOutput>(*publishing->queue_, *publishing->publisher_, say);
    return publishing;
}

void MqttPublishing::finish()
{
    output_->close();
    if (const std::int64_t left = publisher_->finish(kFinishIdle); left > 0)
        say_(std::to_string(left) + " messages wait in " + queue_->path() + " for the next start");
}

} // namespace kx::mqtt
