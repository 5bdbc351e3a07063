// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/mqtt/broker_publisher.h"

#include <algorithm>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kx::mqtt {

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kFirstRetry = 500ms;
constexpr std::chrono::milliseconds kLongestRetry = 10s;
// A refusal is a setting someone has to mend; asking often would only fill the broker's log.
constexpr std::chrono::milliseconds kRefusedRetry = 60s;
// libmosquitto wants its housekeeping (pings, time-outs) about once a second.
constexpr std::chrono::milliseconds kTick = 1s;
// The queue goes to the disk this often, so a power cut loses at most this much.
constexpr std::chrono::milliseconds kSyncEvery = 1s;
// How long the goodbye may take to reach the broker.
constexpr std::chrono::milliseconds kGoodbye = 2s;

} // namespace

// Only prepares; no thread runs until start. address_ is built from settings_ after the move,
// because settings_ is declared first. The eventfd is non-blocking, so wake and step never stall
// on it.
BrokerPublisher::BrokerPublisher(BrokerSettings settings, ReadingQueue &queue, Say say)
    : settings_(std::move(settings)), queue_(queue), say_(std::move(say)), address_(brokerAddress(settings_.url)),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

// Setting stop_ and then writing the eventfd makes the thread's poll return at once and finished()
// report true. Run then skips the goodbye, so the broker's last will says offline, and it still
// syncs the queue.
BrokerPublisher::~BrokerPublisher()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake();
    if (thread_.joinable())
        thread_.join();
}

// The thread starts before the lock is taken. The wait ends as soon as settle leaves Waiting, or
// after WAIT. An Unreachable outcome returns nothing here, because lost has already said so.
std::optional<std::string> BrokerPublisher::start(std::chrono::milliseconds wait)
{
    thread_ = std::thread([this] { run(); });
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, wait, [this] { return start_ != Start::Waiting; });
    if (start_ == Start::Refused)
        return startMessage_;
    if (start_ == Start::Waiting)
        say_("the broker " + address_ + " has not answered yet; readings wait in " + queue_.path() + " until it does");
    return std::nullopt;
}

// Wakes that come before the thread reads collapse into one, since step reads the eventfd counter
// whole.
void BrokerPublisher::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
}

// Blocks in join for as long as run takes to drain and say goodbye. The count is read after the
// thread's final sync.
std::int64_t BrokerPublisher::finish(std::chrono::milliseconds idle)
{
    {
        std::lock_guard lock(mutex_);
        finishIdle_ = idle;
    }
    wake();
    if (thread_.joinable())
        thread_.join();
    return queue_.size();
}

// Only the first outcome counts. After Connected, later losses and refusals no longer reach start.
bool BrokerPublisher::settle(Start outcome, const std::string &message)
{
    std::lock_guard lock(mutex_);
    if (start_ != Start::Waiting)
        return false;
    start_ = outcome;
    startMessage_ = message;
    changed_.notify_all();
    return true;
}

bool BrokerPublisher::finished()
{
    std::optional<std::chrono::milliseconds> idle;
    {
        std::lock_guard lock(mutex_);
        if (stop_)
            return true;
        idle = finishIdle_;
    }
    if (!idle)
        return false;
    // The wait for acknowledgements starts when the finish is asked for.
    if (!finishFrom_)
        finishFrom_ = Clock::now();
    if (queue_.size() == 0 && inFlight_.empty())
        return true;
    // The idle time runs from the later of the last acknowledgement and the request. With IDLE 5
    // s, a request at t=0 and an acknowledgement at t=3 s, the thread ends at t=8 s if nothing
    // more is acknowledged.
    return Clock::now() - std::max(lastProgress_, *finishFrom_) >= *idle;
}

void BrokerPublisher::run()
{
    while (!finished())
        step();
    bool stopping = false;
    {
        std::lock_guard lock(mutex_);
        stopping = stop_;
    }
    // The goodbye goes only after a finish on a live connection. Steps continue for up to kGoodbye
    // until its acknowledgement clears goodbyeMid_, or until the client is lost or publish had
    // returned -1.
    if (connected_ && !stopping) {
        // A decoder that ends as asked says so itself; the last will speaks only for one that died.
        goodbyeMid_ = client_->publish(statusTopic(settings_.url), kOffline, true);
        const Clock::time_point until = Clock::now() + kGoodbye;
        while (client_ && goodbyeMid_ >= 0 && Clock::now() < until)
            step();
        if (client_) {
            client_->disconnect();
            // The single write gives the disconnect packet a chance to leave before the client is
            // destroyed.
            client_->write();
        }
    }
    client_.reset();
    // What was not acknowledged stays on disk for the next start.
    queue_.sync();
}

void BrokerPublisher::step()
{
    const Clock::time_point now = Clock::now();
    // retryAt_ starts at the clock's epoch, so the first step connects at once.
    if (!client_ && now >= retryAt_)
        connect();
    pollfd fds[2] = {{wake_.get(), POLLIN, 0}, {-1, 0, 0}};
    nfds_t count = 1;
    if (client_ && client_->socket() >= 0) {
        fds[1] = {client_->socket(), short(POLLIN | (client_->wantsWrite() ? POLLOUT : 0)), 0};
        count = 2;
    }
    std::chrono::milliseconds timeout = kTick;
    // Without a client the poll sleeps only until the retry is due, at most kTick. A retry due in
    // 350.2 ms waits 351 ms after the ceil, and an overdue one waits 0.
    if (!client_)
        timeout = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(retryAt_ - now), 0ms, kTick);
    ::poll(fds, count, int(timeout.count()));
    if (fds[0].revents & POLLIN) {
        std::uint64_t woken = 0;
        [[maybe_unused]] const ssize_t read = ::read(wake_.get(), &woken, sizeof woken);
    }
    // A refusal from the connect callback comes with a success code, so refusal_ also counts as a
    // loss. Returns true when the client is gone, so the step stops touching it.
    const auto failed = [this](const std::optional<BrokerFailure> &failure) {
        if (failure || refusal_)
            lost(failure.value_or(BrokerFailure{}));
        return client_ == nullptr;
    };
    if (count == 2 && (fds[1].revents & (POLLIN | POLLERR | POLLHUP)) && failed(client_->read()))
        return;
    if (count == 2 && (fds[1].revents & POLLOUT) && failed(client_->write()))
        return;
    if (client_ && failed(client_->tick()))
        return;
    // Nothing is published before the broker has accepted the greeting.
    if (connected_)
        handOver();
    if (Clock::now() - lastSync_ >= kSyncEvery) {
        queue_.sync();
        lastSync_ = Clock::now();
    }
}

void BrokerPublisher::connect()
{
    refusal_.reset();
    client_ = std::make_unique<BrokerClient>(
        settings_, BrokerEvents{[this](const std::optional<std::string> &refusal) { answered(refusal); },
                                [this](int mid) { acknowledged(mid); }});
    // A failure before any network exchange, such as a TLS set-up error, goes through lost with
    // the same backoff.
    if (std::optional<BrokerFailure> failure = client_->connect())
        lost(*failure);
}

void BrokerPublisher::answered(const std::optional<std::string> &refusal)
{
    // This runs inside client_->read(). A refusal is only recorded, and the failed lambda in step
    // calls lost after read returns, so the client is not destroyed inside its own callback.
    if (refusal) {
        refusal_ = refusal;
        return;
    }
    connected_ = true;
    backoff_ = {};
    // Resetting handedUpTo_ and inFlight_ makes handOver resend from the oldest message still
    // queued, including any sent on the old connection and never acknowledged.
    handedUpTo_ = 0;
    inFlight_.clear();
    lastProgress_ = Clock::now();
    client_->publish(statusTopic(settings_.url), kOnline, true);
    if (outageSaid_) {
        say_("the broker " + address_ + " answers again; " + std::to_string(queue_.size()) +
             " queued messages go now");
        outageSaid_ = false;
    }
    settle(Start::Connected, {});
}

void BrokerPublisher::acknowledged(int mid)
{
    if (mid == goodbyeMid_) {
        goodbyeMid_ = -1;
        return;
    }
    // Ids not in inFlight_ are ignored, such as the online status or the retained last reading.
    const auto sent = inFlight_.find(mid);
    if (sent == inFlight_.end())
        return;
    queue_.remove(sent->second);
    inFlight_.erase(sent);
    lastProgress_ = Clock::now();
}

void BrokerPublisher::lost(const BrokerFailure &failure)
{
    // A refusal or a TLS failure is a setting to mend and waits kRefusedRetry; anything else
    // doubles the backoff.
    const bool refused = refusal_ || failure.tls;
    const std::string reason = refusal_ ? "refused the connection: " + *refusal_ : failure.reason;
    client_.reset();
    connected_ = false;
    inFlight_.clear();
    handedUpTo_ = 0;
    refusal_.reset();
    backoff_ = refused ? kRefusedRetry
                       : backoff_ == backoff_.zero() ? kFirstRetry : std::min(backoff_ * 2, kLongestRetry);
    retryAt_ = Clock::now() + backoff_;
    // At the start, a refusal is the caller's error to report, and the only word on it.
    if (settle(refused ? Start::Refused : Start::Unreachable, address_ + ": " + reason) && refused)
        return;
    if (!outageSaid_) {
        say_(address_ + ": " + reason + (refused ? ", asked again every minute" : "") + "; readings wait in " +
             queue_.path() + " until the broker takes them");
        outageSaid_ = true;
    }
}

void BrokerPublisher::handOver()
{
    // Most steps bring an acknowledgement and nothing new to send.
    const std::int64_t newest = queue_.newestId();
    // handedUpTo_ is the last queue id published on this connection. Nothing more goes while
    // kInFlight messages await acknowledgement.
    if (inFlight_.size() >= kInFlight || newest <= handedUpTo_)
        return;
    // With 97 in flight, at most 3 more are taken, all with ids above handedUpTo_.
    const std::vector<QueuedMessage> batch = queue_.after(handedUpTo_, kInFlight - inFlight_.size());
    if (batch.empty())
        return;
    const bool reachesNewest = batch.back().id == newest;
    const auto lastReading = std::find_if(batch.rbegin(), batch.rend(),
                                          [](const QueuedMessage &m) { return m.topic == Topic::Reading; });
    const std::string &prefix = settings_.url.prefix;
    for (const QueuedMessage &message : batch) {
        const int mid = client_->publish(prefix + "/" + std::string(topicName(message.topic)), message.payload, false);
        // The library takes no more for now; the next step tries again.
        if (mid < 0)
            return;
        inFlight_[mid] = message.id;
        handedUpTo_ = message.id;
    }
    // The newest reading stays with the broker for whoever subscribes later.
    if (reachesNewest && lastReading != batch.rend())
        client_->publish(prefix + "/last", lastReading->payload, true);
}

} // namespace kx::mqtt
