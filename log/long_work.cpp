// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/long_work.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <exception>
#include <thread>

namespace kx::log {

namespace {

Status guarded(const std::function<Status()> &work)
{
    try {
        return work();
    } catch (const std::exception &error) {
        return {QString::fromLocal8Bit(error.what())};
    } catch (...) {
        return {QStringLiteral("An unexpected error occurred.")};
    }
}

// The worker thread, joined when it goes; asked to stop first should the wait for it end early.
class Worker {
public:
    Worker(WorkProgress &progress, const std::atomic<bool> &finished, const std::function<void()> &run)
        : m_progress(progress)
        , m_finished(finished)
        , m_thread(run)
    {
    }
    ~Worker()
    {
        if (!m_finished.load())
            m_progress.cancel();
        m_thread.join();
    }
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

private:
    WorkProgress &m_progress;
    const std::atomic<bool> &m_finished;
    std::thread m_thread;
};

} // namespace

Status runLongWork(const QString &doing, WorkProgress &progress, const std::function<Status()> &work,
                   WorkWatcher *watcher)
{
    QEventLoop loop;
    std::atomic<bool> finished = false;
    Status outcome;
    {
        const Worker worker(progress, finished, [&] {
            outcome = guarded(work);
            finished.store(true);
            QCoreApplication::postEvent(&loop, new QEvent(QEvent::Quit));
        });
        if (watcher)
            watcher->started(doing, progress);
        while (!finished.load()) {
            // Once the application is ending no event loop runs any more; the events still do.
            if (loop.exec() < 0)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    if (watcher)
        watcher->ended();
    return outcome;
}

} // namespace kx::log
