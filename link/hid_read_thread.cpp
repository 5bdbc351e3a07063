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

    reader->readyNotifier_ = std::make_unique<QSocketNotifier>(reader->ready_.get(), QSocketNotifier::Read);
    QSocketNotifier *notifier = reader->readyNotifier_.get();
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [weak = std::weak_ptr(reader)] {
        // Holding the reader keeps the report being delivered alive even if the handler stops and
        // drops it.
        if (const std::shared_ptr<THidDeviceReadThread> self = weak.lock()) {
            std::uint64_t count = 0;
            (void)!::read(self->ready_.get(), &count, sizeof count);
            self->deliverQueued();
        }
    });
    try {
        reader->thread_ = std::thread(&THidDeviceReadThread::run, reader.get());
    } catch (const std::system_error &) {
        return nullptr;
    }
    return reader;
}

THidDeviceReadThread::THidDeviceReadThread(Channel channel, Delivery delivery, UniqueFd ready, UniqueFd wake)
    : channel_(std::move(channel)), delivery_(std::move(delivery)),
      slot_(std::max<std::size_t>(channel_.reports.InputReportLength, 1)),
      capacity_(queueCapacity(slot_, channel_.queueLength)), ready_(std::move(ready)), wake_(std::move(wake)),
      items_(capacity_), bytes_(capacity_ * slot_), delivered_(slot_)
{
}

THidDeviceReadThread::~THidDeviceReadThread() { Stop(); }

void THidDeviceReadThread::Stop()
{
    stopped_ = true;
    if (thread_.joinable()) {
        stopRequested_ = true;
        signal(wake_);
        thread_.join();
    }
    {
        std::lock_guard lock(mutex_);
        size_ = 0;
        lost_ = 0;
    }
    // Stopped from inside a delivery, which its notifier is still emitting: delete it afterwards.
    if (delivering_ && readyNotifier_)
        readyNotifier_.release()->deleteLater();
    else
        readyNotifier_.reset();
}

void THidDeviceReadThread::run()
{
    // A device without numbered reports sends none of its ID byte; the buffer keeps 0 there.
    const std::size_t offset = channel_.reports.numbered ? 0 : 1;
    std::vector<std::uint8_t> buffer(slot_);
    UniqueFd channel;
    while (!stopRequested_) {
        if (!channel.valid()) {
            channel = channel_.platform->open(channel_.DevicePath, HidAccess::Read);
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
        while ((events = waitFor(channel.get(), channel_.SleepTime)) == 0) {
        }
        if (events < 0)
            break;
        std::fill(buffer.begin(), buffer.end(), 0);
        const ssize_t count = channel_.platform->read(channel.get(), buffer.data() + offset, buffer.size() - offset);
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
    pollfd fds[2] = {{wake_.get(), POLLIN, 0}, {channel, POLLIN, 0}};
    const int ready = ::poll(fds, channel >= 0 ? 2 : 1, ms);
    if (stopRequested_)
        return -1;
    return ready > 0 && channel >= 0 ? fds[1].revents : 0;
}

void THidDeviceReadThread::enqueue(Item item, const std::uint8_t *bytes)
{
    bool wasEmpty = false;
    {
        std::lock_guard lock(mutex_);
        if (size_ == capacity_) {
            ++lost_;
            return;
        }
        const std::size_t at = (head_ + size_) % capacity_;
        item.lostBefore = std::exchange(lost_, 0);
        items_[at] = item;
        if (bytes)
            std::copy_n(bytes, item.value, bytes_.begin() + static_cast<std::ptrdiff_t>(at * slot_));
        wasEmpty = size_++ == 0;
    }
    if (wasEmpty)
        signal(ready_);
}

bool THidDeviceReadThread::takeNext(Item &item)
{
    std::lock_guard lock(mutex_);
    if (size_ == 0) {
        // Lost at the end of what the reader had: said as soon as the queue is worked off.
        item = {Kind::Report, 0, std::exchange(lost_, 0)};
        return item.lostBefore > 0;
    }
    item = items_[head_];
    if (item.kind == Kind::Report)
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(head_ * slot_), item.value, delivered_.begin());
    head_ = (head_ + 1) % capacity_;
    --size_;
    return true;
}

void THidDeviceReadThread::deliverQueued()
{
    // A handler's nested event loop: the delivery it runs in goes on when it returns.
    if (delivering_)
        return;
    delivering_ = true;
    const auto end = std::chrono::steady_clock::now() + kHandOverSlice;
    Item item;
    while (!stopped_ && takeNext(item)) {
        if (item.lostBefore > 0 && delivery_.lost)
            delivery_.lost(item.lostBefore);
        if (stopped_)
            break;
        if (item.kind == Kind::Error) {
            if (delivery_.error)
                delivery_.error(item.value);
        } else if (item.value > 0 && delivery_.report) {
            delivery_.report(delivered_[0], delivered_.data() + 1, static_cast<std::uint16_t>(item.value - 1));
        }
        if (std::chrono::steady_clock::now() >= end) {
            // The rest after the events that waited meanwhile.
            signal(ready_);
            break;
        }
    }
    delivering_ = false;
}

} // namespace kx::link
