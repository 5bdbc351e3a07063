// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_files.h"

#include "log/log_file_work.h"
#include "log/log_table.h"

#include <memory>

namespace kx::log {

LogFiles::LogFiles(LogTable &table, FileDialogs &dialogs, MessageBoxes &boxes, WorkWatcher *watcher)
    : m_table(table)
    , m_dialogs(dialogs)
    , m_boxes(boxes)
    , m_watcher(watcher)
{
}

// Shows the held status's own error as a plain message and returns true, so each caller stops
// before it opens any dialog or touches the log.
bool LogFiles::refusedWhileHeld()
{
    if (!m_table.isHeld())
        return false;
    m_boxes.information(m_table.heldStatus().error);
    return true;
}

bool LogFiles::saveAs()
{
    return save().has_value();
}

std::optional<LogTable::Mark> LogFiles::save()
{
    // A closed log has nothing to save, and an empty file must not replace a saved log.
    if (!m_table.isOpen()) {
        m_boxes.information(kNoLogOpen);
        return std::nullopt;
    }
    if (refusedWhileHeld())
        return std::nullopt;
    const std::optional<QString> path = m_dialogs.saveFileName(kSaveFilters, kSaveDefaultSuffix);
    if (!path)
        return std::nullopt;
    // Only a name whose last dot starts exactly ".db" saves a table: "a.db" has its dot at 1 and
    // mid gives ".db", so it is a table; "a.DB", "a.db.txt" or a name with no dot exports text.
    const qsizetype dot = path->lastIndexOf(u'.');
    const bool asTable = dot >= 0 && path->mid(dot) == u".db";
    LogTable::Mark saved;
    // The log is held while it is saved, not while the outcome is said.
    const Status s = [&] {
        std::unique_ptr<LogSave> save;
        if (asTable)
            save = std::make_unique<TableSave>(m_table, *path);
        else
            save = std::make_unique<TextExport>(m_table, *path);
        const QString doing = asTable ? QStringLiteral("Saving the log to %1") : QStringLiteral("Exporting the log to %1");
        const Status done = runAsLongWork(*save, doing.arg(*path), m_watcher);
        // The mark is taken only from a save that succeeded; on failure or cancel `saved` stays
        // default and is never used.
        if (done.ok())
            saved = save->saved();
        return done;
    }();
    if (!s.ok()) {
        // A failed table save is an error and a failed text export only information; a cancelled
        // one says nothing either way.
        if (!s.cancelled)
            asTable ? m_boxes.error(s.error) : m_boxes.information(s.error);
        return std::nullopt;
    }
    // The mark from the save's snapshot is used, not the table's current mark, so records logged
    // while the save ran stay unsaved.
    m_table.markSaved(saved);
    // No message when the table save succeeds.
    if (!asTable)
        m_boxes.information(QStringLiteral("save table to specified file: ") + *path + QStringLiteral(" Scuss!"));
    return saved;
}

void LogFiles::openOldFile()
{
    if (refusedWhileHeld())
        return;
    const std::optional<QString> path = m_dialogs.openFileName(kOpenFilters);
    if (!path)
        return;
    // Settled before the open runs, so a cancelled question or failed save leaves the log
    // untouched, and its mark becomes the point from which records are carried into the opened
    // file.
    const std::optional<LogTable::Mark> settled = settleUnsaved();
    if (!settled)
        return;
    const Status s = [&] {
        LogFileOpen opening(m_table, *path, *settled);
        return runAsLongWork(opening, QStringLiteral("Opening %1").arg(*path), m_watcher);
    }();
    if (!s.ok() && !s.cancelled)
        m_boxes.error(s.error);
}

bool LogFiles::askBeforeDiscarding()
{
    return settleUnsaved().has_value();
}

std::optional<LogTable::Mark> LogFiles::settleUnsaved()
{
    if (!m_table.hasUnsavedRecords())
        return m_table.mark();
    switch (m_boxes.askSaveDiscardCancel(QStringLiteral("Records were logged since the last save. Save them?"))) {
    // A save cancelled or failed here yields nothing, so the caller keeps the log.
    case MessageBoxes::Answer::Save: return save();
    case MessageBoxes::Answer::Discard: return m_table.mark();
    case MessageBoxes::Answer::Cancel: return std::nullopt;
    }
    // Reached only for an answer outside the three listed.
    return std::nullopt;
}

} // namespace kx::log
