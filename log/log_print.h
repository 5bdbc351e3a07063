// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace kx::log {

class FileDialogs;
class LogTable;
class MessageBoxes;
class WorkWatcher;

// The preview holds the report's records; a report longer than this many pages is printed or
// written to PDF page by page instead.
inline constexpr int kLargestPreviewPages = 500;

// `BtPrintClick`: the report of the records logged so far. Nothing for an empty log; a closed log
// says that no log is open; a report of up to `kLargestPreviewPages` pages opens in the preview,
// from which the user prints; a longer one asks, with its page count, whether to print it through
// the print dialog, save it as a PDF file, or cancel. Reading the log, printing and writing the
// PDF run as long work shown by `watcher` (none: unseen); records logged meanwhile are not in the
// report. While long work holds the log it says why not.
void printLog(LogTable &table, MessageBoxes &boxes, FileDialogs &dialogs, WorkWatcher *watcher, QWidget *parent);

// The preview alone: the report of the records logged so far, until the preview is closed.
void previewLogReport(LogTable &table, MessageBoxes &boxes, FileDialogs &dialogs, WorkWatcher *watcher,
                      QWidget *parent);

} // namespace kx::log
