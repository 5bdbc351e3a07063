// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/hid_feature_sender.h"

#include <cerrno>
#include <system_error>

namespace kx::link {

HidFeatureSender::HidFeatureSender(std::chrono::milliseconds bound, QObject *parent) : QObject(parent), m_bound(bound)
{
    // Single-shot, so each report gets one deadline.
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // exchange empties m_pending, so whichever of time-out and answer comes first runs DONE
        // and the other finds nothing; m_busy stays set until the worker answers.
        if (Done done = std::exchange(m_pending, {}))
            done(ETIMEDOUT);
    });
}

HidFeatureSender::~HidFeatureSender()
{
    if (m_worker.joinable())
        m_worker.join();
}

void HidFeatureSender::send(std::shared_ptr<HidPlatform> platform, UniqueFd channel, std::vector<std::uint8_t> report,
                            Done done)
{
    if (!channel.valid()) {
        // errno is read at once, and DONE is queued so it never runs inside send.
        finishLater(std::move(done), errno);
        return;
    }
    if (m_busy) {
        finishLater(std::move(done), EBUSY);
        return;
    }
    // The last worker has answered; only its thread's end is left to collect.
    if (m_worker.joinable())
        m_worker.join();
    m_busy = true;
    m_pending = std::move(done);
    m_deadline.start(m_bound);
    try {
        // The channel and report move into the thread, so the descriptor stays open however long
        // the device holds the report.
        m_worker = std::thread([this, platform = std::move(platform), channel = std::move(channel),
                               report = std::move(report)] {
            const int error = platform->sendFeatureReport(channel.get(), report.data(), report.size()) ? 0 : errno;
            // Delivered while this object lives: its destructor waits for this thread.
            QMetaObject::invokeMethod(this, [this, error] { answered(error); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error &failure) {
        // std::thread throws system_error when no thread can start; the busy state and deadline
        // are undone and DONE gets that code later.
        m_busy = false;
        m_deadline.stop();
        finishLater(std::exchange(m_pending, {}), failure.code().value());
    }
}

void HidFeatureSender::answered(int error)
{
    // Cleared even after a time-out has already answered DONE; only now is a new send accepted.
    m_busy = false;
    m_deadline.stop();
    if (Done done = std::exchange(m_pending, {}))
        done(error);
}

void HidFeatureSender::finishLater(Done done, int error)
{
    QMetaObject::invokeMethod(
        this,
        [done = std::move(done), error] {
            // DONE may be an empty function; it is then skipped.
            if (done)
                done(error);
        },
        Qt::QueuedConnection);
}

} // namespace kx::link
