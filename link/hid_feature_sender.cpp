// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/hid_feature_sender.h"

#include <cerrno>
#include <system_error>

namespace kx::link {

HidFeatureSender::HidFeatureSender(std::chrono::milliseconds bound, QObject *parent) : QObject(parent), bound_(bound)
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (Done done = std::exchange(pending_, {}))
            done(ETIMEDOUT);
    });
}

HidFeatureSender::~HidFeatureSender()
{
    if (worker_.joinable())
        worker_.join();
}

void HidFeatureSender::send(std::shared_ptr<HidPlatform> platform, UniqueFd channel, std::vector<std::uint8_t> report,
                            Done done)
{
    if (!channel.valid()) {
        finishLater(std::move(done), errno);
        return;
    }
    if (busy_) {
        finishLater(std::move(done), EBUSY);
        return;
    }
    // The last worker has answered; only its thread's end is left to collect.
    if (worker_.joinable())
        worker_.join();
    busy_ = true;
    pending_ = std::move(done);
    deadline_.start(bound_);
    try {
        worker_ = std::thread([this, platform = std::move(platform), channel = std::move(channel),
                               report = std::move(report)] {
            const int error = platform->sendFeatureReport(channel.get(), report.data(), report.size()) ? 0 : errno;
            // Delivered while this object lives: its destructor waits for this thread.
            QMetaObject::invokeMethod(this, [this, error] { answered(error); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error &failure) {
        busy_ = false;
        deadline_.stop();
        finishLater(std::exchange(pending_, {}), failure.code().value());
    }
}

void HidFeatureSender::answered(int error)
{
    busy_ = false;
    deadline_.stop();
    if (Done done = std::exchange(pending_, {}))
        done(error);
}

void HidFeatureSender::finishLater(Done done, int error)
{
    QMetaObject::invokeMethod(
        this,
        [done = std::move(done), error] {
            if (done)
                done(error);
        },
        Qt::QueuedConnection);
}

} // namespace kx::link
