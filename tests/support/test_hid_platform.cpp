// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/test_hid_platform.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>

namespace kx::link::test {

std::vector<std::uint8_t> adapterReportDescriptor()
{
    return {
        0x06, 0xA0, 0xFF, // Usage Page (vendor 0xFFA0)
        0x09, 0x01,       // Usage (1)
        0xA1, 0x01,       // Collection (Application)
        0x15, 0x00,       //   Logical Minimum (0)
        0x26, 0xFF, 0x00, //   Logical Maximum (255)
        0x75, 0x08,       //   Report Size (8)
        0x09, 0x02,       //   Usage (2)
        0x95, 0x08,       //   Report Count (8)
        0x81, 0x02,       //   Input (Data, Variable, Absolute)
        0x09, 0x03,       //   Usage (3)
        0x91, 0x02,       //   Output (Data, Variable, Absolute)
        0x09, 0x04,       //   Usage (4)
        0x95, 0x09,       //   Report Count (9)
        0xB1, 0x02,       //   Feature (Data, Variable, Absolute)
        0xC0,             // End Collection
    };
}

// The eventfd is a counter that notify() adds to and takeNotifications() drains; being
// non-blocking, a drain with nothing pending fails at once instead of waiting.
TestHidPlatform::TestHidPlatform() : notices_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// Each plug gets a fresh node path, even for an InstanceID plugged before, and starts with no
// feature reports and no drop count. The id moves to the end of order_, so after plugging A, B,
// then A again, presentInterfaces lists B, then A at /dev/test-hidraw2.
std::string TestHidPlatform::plug(TestHidDevice device)
{
    std::string path;
    {
        std::lock_guard lock(mutex_);
        path = "/dev/test-hidraw" + std::to_string(nextNode_++);
        const std::string id = device.InstanceID;
        devices_[id] = Plugged{std::move(device), path, true, {}, 0};
        std::erase(order_, id);
        order_.push_back(id);
    }
    // notify() locks mutex_ itself through announcesChanges(), so it runs only after the scope
    // above has released the lock.
    notify();
    return path;
}

// The entry stays in devices_, so opening its path afterwards fails with ENODEV rather than
// ENOENT. Erasing its channels closes their peer ends, which readers see as a hang-up. An
// InstanceID never plugged throws std::out_of_range from at().
void TestHidPlatform::unplug(const std::string &InstanceID)
{
    {
        std::lock_guard lock(mutex_);
        devices_.at(InstanceID).present = false;
        std::erase_if(channels_, [&](const auto &channel) { return channel.second.InstanceID == InstanceID; });
    }
    notify();
}

// True only when some read channel was open; a reader whose queue is full loses the report, and
// the loss is counted in dropped.
bool TestHidPlatform::sendReport(const std::string &InstanceID, const std::vector<std::uint8_t> &report)
{
    return send(InstanceID, report, Full::Drop) > 0;
}

// Retries every 200 µs while any reader's queue is full, so no reader loses a report; false when
// no read channel is open.
bool TestHidPlatform::streamReport(const std::string &InstanceID, const std::vector<std::uint8_t> &report)
{
    int sent = 0;
    while ((sent = send(InstanceID, report, Full::Wait)) < 0)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return sent > 0;
}

// Returns -1 only under Full::Wait with some reader full, otherwise the number of read channels,
// whether or not each took the report. MSG_DONTWAIT keeps a full socket from blocking while the
// lock is held; such a send counts as dropped, like a queue already at kQueuedReports.
int TestHidPlatform::send(const std::string &InstanceID, const std::vector<std::uint8_t> &report, Full full)
{
    std::lock_guard lock(mutex_);
    dropClosedChannels();
    std::vector<Channel *> readers;
    for (auto &[fd, channel] : channels_) {
        if (channel.InstanceID == InstanceID && channel.access == HidAccess::Read)
            readers.push_back(&channel);
    }
    const auto isFull = [](const Channel *channel) { return channel->queued >= kQueuedReports; };
    if (full == Full::Wait && std::any_of(readers.begin(), readers.end(), isFull))
        return -1;
    for (Channel *channel : readers) {
        const int flags = MSG_NOSIGNAL | MSG_DONTWAIT;
        if (isFull(channel) || ::send(channel->peer.get(), report.data(), report.size(), flags) < 0)
            ++devices_.at(InstanceID).dropped;
        else
            ++channel->queued;
    }
    return static_cast<int>(readers.size());
}

std::uint64_t TestHidPlatform::droppedReports(const std::string &InstanceID)
{
    std::lock_guard lock(mutex_);
    return devices_.at(InstanceID).dropped;
}

void TestHidPlatform::setAnnouncesChanges(bool announces)
{
    std::lock_guard lock(mutex_);
    announces_ = announces;
}

bool TestHidPlatform::announcesChanges()
{
    std::lock_guard lock(mutex_);
    return announces_;
}

// Closed channels are pruned first, so a reader that closed its end is no longer counted.
int TestHidPlatform::readChannels(const std::string &InstanceID)
{
    std::lock_guard lock(mutex_);
    dropClosedChannels();
    return static_cast<int>(std::count_if(channels_.begin(), channels_.end(), [&](const auto &channel) {
        return channel.second.InstanceID == InstanceID && channel.second.access == HidAccess::Read;
    }));
}

std::vector<std::vector<std::uint8_t>> TestHidPlatform::featureReports(const std::string &InstanceID)
{
    std::lock_guard lock(mutex_);
    return devices_.at(InstanceID).features;
}

std::vector<THidPnPInfo> TestHidPlatform::presentInterfaces()
{
    std::lock_guard lock(mutex_);
    std::vector<THidPnPInfo> interfaces;
    for (const std::string &id : order_) {
        const Plugged &plugged = devices_.at(id);
        if (plugged.present)
            interfaces.push_back({plugged.path, id});
    }
    return interfaces;
}

// Reading an eventfd returns and zeroes the whole count, so several notifications since the last
// call yield one true.
bool TestHidPlatform::takeNotifications()
{
    std::uint64_t count = 0;
    return ::read(notices_.get(), &count, sizeof count) == sizeof count && count > 0;
}

// Failures set errno: ENOENT for an unknown path, ENODEV for an unplugged device, ENXIO when not
// openable, EACCES when not writable and the access is other than Identify. SOCK_SEQPACKET keeps
// each report a separate message, so one read returns one report. The caller gets one end; the
// channel keeps the other to send into, keyed by the caller's descriptor.
UniqueFd TestHidPlatform::open(const std::string &path, HidAccess access)
{
    std::lock_guard lock(mutex_);
    dropClosedChannels();
    const auto found = std::find_if(devices_.begin(), devices_.end(),
                                    [&](const auto &device) { return device.second.path == path; });
    if (found == devices_.end() || !found->second.present) {
        errno = found == devices_.end() ? ENOENT : ENODEV;
        return UniqueFd();
    }
    const TestHidDevice &device = found->second.device;
    if (!device.openable || (!device.writable && access != HidAccess::Identify)) {
        errno = device.openable ? EACCES : ENXIO;
        return UniqueFd();
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return UniqueFd();
    channels_[ends[0]] = Channel{found->first, access, UniqueFd(ends[1])};
    return UniqueFd(ends[0]);
}

// Runs without the lock for the receive; queued drops only when a report was actually taken, which
// frees room for the next send.
ssize_t TestHidPlatform::read(int channel, std::uint8_t *buffer, std::size_t size)
{
    const ssize_t count = ::recv(channel, buffer, size, MSG_DONTWAIT);
    if (count > 0) {
        std::lock_guard lock(mutex_);
        if (const auto found = channels_.find(channel); found != channels_.end())
            --found->second.queued;
    }
    return count;
}

std::optional<HidAttributes> TestHidPlatform::attributes(int channel)
{
    std::lock_guard lock(mutex_);
    const Plugged *plugged = deviceOf(channel);
    if (!plugged || !plugged->device.identifiable)
        return std::nullopt;
    return plugged->device.attributes;
}

std::optional<std::vector<std::uint8_t>> TestHidPlatform::reportDescriptor(int channel)
{
    std::lock_guard lock(mutex_);
    const Plugged *plugged = deviceOf(channel);
    return plugged ? std::optional(plugged->device.descriptor) : std::nullopt;
}

std::optional<std::u16string> TestHidPlatform::string(int channel, HidString which)
{
    std::lock_guard lock(mutex_);
    const Plugged *plugged = deviceOf(channel);
    if (!plugged)
        return std::nullopt;
    switch (which) {
    case HidString::Languages: return plugged->device.languages;
    case HidString::Product: return plugged->device.product;
    case HidString::Serial: return plugged->device.serial;
    }
    return std::nullopt;
}

// Refused with EPIPE unless the device accepts features and the channel was opened ReadWrite.
bool TestHidPlatform::sendFeatureReport(int channel, const std::uint8_t *data, std::size_t length)
{
    std::chrono::milliseconds delay{0};
    {
        std::lock_guard lock(mutex_);
        Plugged *plugged = deviceOf(channel);
        if (!plugged || !plugged->device.acceptsFeatures || channels_.at(channel).access != HidAccess::ReadWrite) {
            errno = EPIPE;
            return false;
        }
        delay = plugged->device.featureDelay;
    }
    // Held outside the lock, as a control transfer holds only its own caller.
    std::this_thread::sleep_for(delay);
    // The device may have been unplugged, or the channel closed, during the delay, so it is looked
    // up again before the report is recorded.
    std::lock_guard lock(mutex_);
    Plugged *plugged = deviceOf(channel);
    if (!plugged) {
        errno = ENODEV;
        return false;
    }
    plugged->features.emplace_back(data, data + length);
    return true;
}

void TestHidPlatform::notify()
{
    // With announcing off, changes leave the counter untouched and takeNotifications stays false.
    if (!announcesChanges())
        return;
    const std::uint64_t one = 1;
    (void)!::write(notices_.get(), &one, sizeof one);
}

// Null for an unknown or closed channel and for an unplugged device; callers hold mutex_.
TestHidPlatform::Plugged *TestHidPlatform::deviceOf(int channel)
{
    dropClosedChannels();
    const auto found = channels_.find(channel);
    if (found == channels_.end())
        return nullptr;
    Plugged &plugged = devices_.at(found->second.InstanceID);
    return plugged.present ? &plugged : nullptr;
}

// A zero-timeout poll on the kept peer end reports POLLHUP once the caller has closed its end;
// erasing the channel then closes the peer. Callers hold mutex_.
void TestHidPlatform::dropClosedChannels()
{
    std::erase_if(channels_, [](const auto &channel) {
        pollfd peer{channel.second.peer.get(), 0, 0};
        return ::poll(&peer, 1, 0) > 0 && (peer.revents & POLLHUP);
    });
}

} // namespace kx::link::test
