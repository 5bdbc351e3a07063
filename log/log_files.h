// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/export_formats.h"
#include "log/log_prompts.h"
#include "log/log_table.h"
#include "log/sqlite_db.h"
#include "log/work_progress.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFileDevice;

namespace kx::log {

// `SaveDialog2` and `OpenDialog1`. The open filter also matches lower-case ".db", since saved
// tables get that extension and names are case-sensitive here.
inline const QStringList kSaveFilters{
    QStringLiteral("Excel File(*.xls)"), QStringLiteral("DB File(*.db)"),
    QStringLiteral("Txt File(*.txt)"), QStringLiteral("CSV File(*.csv)"), QStringLiteral("All File(*.*)")};
inline const QString kSaveDefaultSuffix = QStringLiteral("xls");
inline const QStringList kOpenFilters{QStringLiteral("access data files (*.DB *.db)"),
                                      QStringLiteral("All files (*.*)")};

// Where an export reads its records: it visits each in table order with the visitor given, and
// says whether all could be read.
using RecordSource = std::function<Status(const RecordVisit &)>;
// Writes `format`'s header and every record of `records` to `file`, a chunk at a time, forced to the
// disk every few megabytes; the failure of reading or writing, if any.
Status writeExport(QFileDevice &file, ExportFormat &format, const RecordSource &records);

// `SaveLogAsText`: the tab-separated text export, header line and one line per record, CR LF after
// each line; comma-separated values for a name ending in ".csv" (see `ExportKind`). Written through a temporary file beside `path`, so a failed write leaves any file
// there as it was; a log table in use, by this log or another program, a file this user may not
// write or one that is no regular file is never overwritten. A failure says why; a closed log
// writes nothing. `TextExport` does the same as long work.
Status saveLogAsText(LogTable &table, const QString &path);

// Save, export and open of the log, with their dialogs and messages. Each runs as long work
// (`runLongWork`), shown by `watcher` (none: unseen), while readings go on being logged; Cancel
// leaves the target file and the log as they were, and says nothing. While long work holds the log
// each of them says why not, and does nothing.
class LogFiles {
public:
    LogFiles(LogTable &table, FileDialogs &dialogs, MessageBoxes &boxes, WorkWatcher *watcher = nullptr);

    // `saveasClick`: ".db" exactly saves a table, every other name exports text. True when
    // something was saved. A closed log says that no log is open. What is saved is the log as it
    // stood when the save began; readings logged during it stay unsaved.
    bool saveAs();
    // `SpeedButton2Click`: opens a saved table as the log, after asking about unsaved records. A file
    // that cannot be opened is reported and leaves the log as it was. Readings logged from the
    // answer on (during the save, if the answer was to save) go on in the opened log.
    void openOldFile();
    // Called before anything discards the log's unsaved records (exit, opening another file): asks
    // whether to save them first. False when the user cancels or the save does not happen; the
    // caller then keeps the log as it is.
    bool askBeforeDiscarding();

private:
    // The log as it stood when saved; nothing when no save happened.
    std::optional<LogTable::Mark> save();
    // The log as it stood when its unsaved records were saved or given up; nothing when the user
    // cancelled or the save did not happen.
    std::optional<LogTable::Mark> settleUnsaved();
    // Says why not when long work holds the log.
    bool refusedWhileHeld();

    LogTable &m_table;
    FileDialogs &m_dialogs;
    MessageBoxes &m_boxes;
    WorkWatcher *m_watcher;
};

} // namespace kx::log
