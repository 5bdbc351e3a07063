// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/sqlite_db.h"
#include "log/work_progress.h"

#include <QString>

#include <functional>

namespace kx::log {

// Runs `work` on a worker thread and returns its outcome once it has ended. The calling thread, the
// window's, runs its event loop meanwhile, so the meter goes on being read, shown and logged, and
// `watcher` (none: nothing is shown) shows the work from start to end. The worker has been joined
// when this returns, however the wait ended; an exception in the work is its failure and never
// crosses to the window's thread.
Status runLongWork(const QString &doing, WorkProgress &progress, const std::function<Status()> &work,
                   WorkWatcher *watcher);

} // namespace kx::log
