// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_file_work.h"

#include "log/long_work.h"

namespace kx::log {

// These are the same steps as runAsLongWork, but run in the caller's thread: a failed check stops
// before run, and a failed run stops before finish. The progress object is made, but nothing shows
// it.
Status runHere(LogFileWork &work)
{
    if (!work.checked().ok())
        return work.checked();
    WorkProgress unseen;
    if (Status s = work.run(unseen); !s.ok())
        return s;
    return work.finish();
}

Status runAsLongWork(LogFileWork &work, const QString &doing, WorkWatcher *watcher)
{
    if (!work.checked().ok())
        return work.checked();
    WorkProgress progress;
    // Run happens inside runLongWork with `progress` passed through; finish follows only a
    // successful run.
    if (Status s = runLongWork(doing, progress, [&] { return work.run(progress); }, watcher); !s.ok())
        return s;
    return work.finish();
}

// Whether the table already has this path open is decided once, here. When the table is already
// held, its held status becomes the check result; otherwise a hold is taken with its reason text.
LogFileOpen::LogFileOpen(LogTable &table, const QString &path, const LogTable::Mark &carried)
    : m_table(table)
    , m_path(path)
    , m_carried(carried)
    , m_ownFile(table.isOpenFile(path))
{
    if (table.isHeld())
        m_checked = table.heldStatus();
    else
        m_hold.emplace(table, QStringLiteral("a log file is being opened"));
}

Status LogFileOpen::run(WorkProgress &progress)
{
    // The file this log holds is not looked at again: nothing else can write it while it is held.
    if (m_ownFile)
        return {};
    return LogTable::openChecked(m_path, m_file, progress);
}

// The table's own file is taken up again with the carried mark; any other file is handed over as
// run opened and checked it.
Status LogFileOpen::finish()
{
    if (m_ownFile)
        return m_table.takeUpOwnFile(m_carried);
    return m_table.takeUp(std::move(m_file), false, nullptr, m_carried);
}

} // namespace kx::log
