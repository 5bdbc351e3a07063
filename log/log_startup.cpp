// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_startup.h"

#include "log/log_files.h"
#include "log/log_prompts.h"
#include "log/reading_log.h"
#include "log/recovery_file.h"

namespace kx::log {

namespace {

// The values are the indexes of kEndedRunChoices in button order, so the answer of choose is
// compared with them directly; any index other than 0 or 1 reaches the default case.
enum Choice { Restore, SaveAs, Discard };

// Settles one ended run; true when it was restored into `table`.
bool settle(const EndedRun &run, LogTable &table, FileDialogs &dialogs, MessageBoxes &boxes, const QString &path)
{
    // A failed restore, a failed restore into the table of its own, or a Save as that does not
    // happen asks again; only a restore, a save or a discard leaves the loop.
    for (;;) {
        switch (boxes.choose(endedRunQuestion(run), kEndedRunChoices, -1)) {
        case Restore:
            if (Status s = table.restore(run, path); s.ok())
                return true;
            else
                boxes.error(s.error);
            break;
        case SaveAs: {
            // A table of its own, so a save that does not happen leaves the run as it was.
            LogTable saved;
            if (Status s = saved.restore(run, path); !s.ok()) {
                boxes.error(s.error);
            } else if (LogFiles(saved, dialogs, boxes).saveAs()) {
                // Closing ends the copy's run; left to the destructor, the pending records would
                // be detached with End::Keep instead.
                saved.close();
                return false;
            }
            break;
        }
        default:
            // Discard, and any other answer, removes the run's file.
            run.file->remove();
            return false;
        }
    }
}

// Asks about the file of an ended run that cannot be read, and sets it aside when the user says so.
void offerToSetAside(const UnreadableRun &run, MessageBoxes &boxes)
{
    const QString &path = run.file->path();
    const QString question = QStringLiteral("Cannot read the readings of a run that ended unexpectedly from %1: %2\n\n"
                                            "Set the file aside? It is kept as %1%3 and not asked about again.")
                                 .arg(path, run.reason, QLatin1String(RecoveryFile::kSetAsideSuffix));
    // Only index 0, "Set aside", goes on; "Not now" or any other answer leaves the file as it is.
    if (boxes.choose(question, kUnreadableRunChoices, 1) != 0)
        return;
    if (Status s = run.file->setAside(); !s.ok())
        boxes.error(QStringLiteral("Cannot set %1 aside: %2").arg(path, s.error));
}

QString whenText(const EndedRun &run)
{
    // With both ends unreadable one phrase covers them; with one end readable, only the other is
    // named as unreadable.
    if (!run.first.isValid() && !run.last.isValid())
        return QStringLiteral("at times that cannot be read");
    const TimeOfDayText time;
    const auto at = [&](const QTime &t) { return t.isValid() ? time(t) : QStringLiteral("a time that cannot be read"); };
    return QStringLiteral("from %1 to %2").arg(at(run.first), at(run.last));
}

} // namespace

QString endedRunQuestion(const EndedRun &run)
{
    QString text = QStringLiteral("Readings from a run that ended unexpectedly (%1 readings, %2)")
                       .arg(run.readings)
                       .arg(whenText(run));
    if (run.logChanged)
        text += QStringLiteral("\n\nThe log file they were added to has changed since, or is gone: %1").arg(run.facts.logPath);
    return text;
}

Status openLogAtStartup(LogTable &table, ReadingLog &log, FileDialogs &dialogs, MessageBoxes &boxes, const QString &path)
{
    std::vector<UnreadableRun> unreadable;
    // The unreadable runs are collected during the same search and offered first, before any
    // readable run is settled.
    const std::vector<EndedRun> runs = findEndedRuns(unreadable);
    for (const UnreadableRun &run : unreadable)
        offerToSetAside(run, boxes);
    for (const EndedRun &run : runs) {
        // The first restore ends the search: the remaining runs wait, and the start-up table is
        // not opened, since restore already gave the table its file.
        if (settle(run, table, dialogs, boxes, path)) {
            log.resumeRestoredRun();
            return {};
        }
    }
    return table.openStartup(path);
}

} // namespace kx::log
