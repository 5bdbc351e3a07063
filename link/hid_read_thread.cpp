// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/hid_read_thread.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace kx::link {

namespace {

// Most memory the queue takes: a device with long reports gets fewer of them.
constexpr std::size_t kQueueBytes = std::size_t{1} << 20;
// Fewest reports the queue holds, as many as hidraw keeps.
constexpr std::size_t kFewestQueued = 64;

void signal(const UniqueFd &fd)
{
    const std::uint64_t one = 1;
    (void)!::write(fd.get(), &one, sizeof one);
}

std::size_t queueCapacity(std::size_t slot, std::size_t wanted)
{
    return std::min(wanted, std::max(kFewestQueued, kQueueBytes / slot));
}

} // namespace

bool THidDeviceReadThread::NodeGone(std::uint32_t Error) { return Error == ENOENT || Error == ENODEV; }

std::shared_ptr<THidDeviceReadThread> THidDeviceReadThread::Start(Channel channel, Delivery delivery)
{
    UniqueFd ready(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!ready.valid() || !wake.valid())
        return nullptr;
    std::shared_ptr<THidDeviceReadThread> reader(
        new THidDeviceReadThread(std::move(channel), std::move(delivery), std::move(ready), std::move(wake)));

    reader->m_readyNotifier = std::make_unique<QSocketNotifier>(reader->m_ready.get(), QSocketNotifier::Read);
    QSocketNotifier *notifier = reader->m_readyNotifier.get();
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [weak = std::weak_ptr(reader)] {
        // Holding the reader keeps the report being delivered alive even if the handler stops and
        // drops it.
        if (const std::shared_ptr<THidDeviceReadThread> self = weak.lock()) {
            std::uint64_t count = 0;
            (void)!::read(self->m_ready.get(), &count, sizeof count);
            self->deliverQueued();
        }
    });
    try {
        reader->m_thread = std::thread(&THidDeviceReadThread::run, reader.get());
    } catch (const std::system_error &) {
        return nullptr;
    }
    return reader;
}

THidDeviceReadThread::THidDeviceReadThread(Channel channel, Delivery delivery, UniqueFd ready, UniqueFd wake)
    : m_channel(std::move(channel)), m_delivery(std::move(delivery)),
      m_slot(std::max<std::size_t>(m_channel.reports.InputReportLength, 1)),
      m_capacity(queueCapacity(m_slot, m_channel.queueLength)), m_ready(std::move(ready)), m_wake(std::move(wake)),
      m_items(m_capacity), m_bytes(m_capacity * m_slot), m_delivered(m_slot)
{
}

THidDeviceReadThread::~THidDeviceReadThread() { Stop(); }

void THidDeviceReadThread::Stop()
{
    m_stopped = true;
    if (m_thread.joinable()) {
        m_stopRequested = true;
        signal(m_wake);
        m_thread.join();
    }
    {
        std::lock_guard lock(m_mutex);
        m_size = 0;
        m_lost = 0;
    }
    // Stopped from inside a delivery, which its notifier is still emitting: delete it afterwards.
    if (m_delivering && m_readyNotifier)
        m_readyNotifier.release()->deleteLater();
    else
        m_readyNotifier.reset();
}

void THidDeviceReadThread::run()
{
    // A device without numbered reports sends none of its ID byte; the buffer keeps 0 there.
    const std::size_t offset = m_channel.reports.numbered ? 0 : 1;
    std::vector<std::uint8_t> buffer(m_slot);
    UniqueFd channel;
    while (!m_stopRequested) {
        if (!channel.valid()) {
            channel = m_channel.platform->open(m_channel.DevicePath, HidAccess::Read);
            if (!channel.valid()) {
                const auto error = static_cast<std::uint32_t>(errno);
                enqueue({Kind::Error, error, 0}, nullptr);
                // A node that is gone stays gone: said once, then the reader ends.
                if (NodeGone(error) || waitFor(-1, kRetryPauseMs) < 0)
                    break;
                continue;
            }
        }
        int events = 0;
        while ((events = waitFor(channel.get(), m_channel.SleepTime)) == 0) {
        }
        if (events < 0)
            break;
        std::fill(buffer.begin(), buffer.end(), 0);
        const ssize_t count = m_channel.platform->read(channel.get(), buffer.data() + offset, buffer.size() - offset);
        if (count > 0) {
            enqueue({Kind::Report, static_cast<std::uint32_t>(count) + static_cast<std::uint32_t>(offset), 0},
                    buffer.data());
            continue;
        }
        // A read that ends without bytes is dropped; a channel that hung up (device unplugged)
        // is reopened by the next read, which then reports why it cannot start.
        const bool hungUp = (events & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        if (hungUp || (count < 0 && errno != EINTR && errno != EAGAIN))
            channel.reset();
    }
}

int THidDeviceReadThread::waitFor(int channel, int ms)
{
    pollfd fds[2] = {{m_wake.get(), POLLIN, 0}, {channel, POLLIN, 0}};
    const int ready = ::poll(fds, channel >= 0 ? 2 : 1, ms);
    if (m_stopRequested)
        return -1;
    return ready > 0 && channel >= 0 ? fds[1].revents : 0;
}

void THidDeviceReadThread::enqueue(Item item, const std::uint8_t *bytes)
{
    bool wasEmpty = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_size == m_capacity) {
            ++m_lost;
            return;
        }
        const std::size_t at = (m_head + m_size) % m_capacity;
        item.lostBefore = std::exchange(m_lost, 0);
        m_items[at] = item;
        if (bytes)
            std::copy_n(bytes, item.value, m_bytes.begin() + static_cast<std::ptrdiff_t>(at * m_slot));
        wasEmpty = m_size++ == 0;
    }
    if (wasEmpty)
        signal(m_ready);
}

bool THidDeviceReadThread::takeNext(Item &item)
{
    std::lock_guard lock(m_mutex);
    if (m_size == 0) {
        // Lost at the end of what the reader had: said as soon as the queue is worked off.
        item = {Kind::Report, 0, std::exchange(m_lost, 0)};
        return item.lostBefore > 0;
    }
    item = m_items[m_head];
    if (item.kind == Kind::Report)
        std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_head * m_slot), item.value, m_delivered.begin());
    m_head = (m_head + 1) % m_capacity;
    --m_size;
    return true;
}

void THidDeviceReadThread::deliverQueued()
{
    // A handler's nested event loop: the delivery it runs in goes on when it returns.
    if (m_delivering)
        return;
    m_delivering = true;
    const auto end = std::chrono::steady_clock::now() + kHandOverSlice;
    Item item;
    while (!m_stopped && takeNext(item)) {
        if (item.lostBefore > 0 && m_delivery.lost)
            m_delivery.lost(item.lostBefore);
        if (m_stopped)
            break;
        if (item.kind == Kind::Error) {
            if (m_delivery.error)
                m_delivery.error(item.value);
        } else if (item.value > 0 && m_delivery.report) {
            m_delivery.report(m_delivered[0], m_delivered.data() + 1, static_cast<std::uint16_t>(item.value - 1));
        }
        if (std::chrono::steady_clock::now() >= end) {
            // The rest after the events that waited meanwhile.
            signal(m_ready);
            break;
        }
    }
    m_delivering = false;
}

} // namespace kx::link
