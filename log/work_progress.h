// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>

namespace kx::log {

// How far a piece of long work has come, shared between the worker thread that does it and the
// window that shows it: records done of a total (none yet: the work cannot count yet), and whether
// the user asked it to stop. The worker looks at `cancelled()` between steps and leaves everything
// as it was when it stops.
class WorkProgress {
public:
    void setTotal(std::int64_t records) { m_total.store(records, std::memory_order_relaxed); }
    void advance(std::int64_t records) { m_done.fetch_add(records, std::memory_order_relaxed); }
    std::int64_t total() const { return m_total.load(std::memory_order_relaxed); }
    std::int64_t done() const { return m_done.load(std::memory_order_relaxed); }

    void cancel() { m_cancelled.store(true); }
    bool cancelled() const { return m_cancelled.load(); }
    // For an engine that looks at the flag itself (`Database::interruptWhen`).
    const std::atomic<bool> &cancelFlag() const { return m_cancelled; }

private:
    std::atomic<std::int64_t> m_total{0};
    std::atomic<std::int64_t> m_done{0};
    std::atomic<bool> m_cancelled{false};
};

// What the user sees of long work: the main window shows a progress dialog; tests watch it, and a
// program without a screen shows nothing.
class WorkWatcher {
public:
    virtual ~WorkWatcher() = default;
    // Long work began on a worker thread; `doing` says what it does ("Saving the log to …"). The
    // window's event loop runs until `ended`, so the meter goes on being read meanwhile.
    virtual void started(const QString &doing, WorkProgress &progress) = 0;
    virtual void ended() = 0;
};

} // namespace kx::log
