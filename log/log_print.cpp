// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_print.h"

#include "log/log_file_work.h"
#include "log/log_prompts.h"
#include "log/log_report.h"
#include "log/log_table.h"
#include "log/report_preview.h"

#include <QCoreApplication>
#include <QPrinter>

namespace kx::log {

namespace {

// The values are the indices of kLargeReportChoices, so the index `choose` returns picks the case
// directly; Cancel, 2, is also the answer given when the box is closed.
enum Choice { Print, SavePdf, Cancel };
const QStringList kLargeReportChoices{QStringLiteral("Print"), QStringLiteral("Save as PDF"), QStringLiteral("Cancel")};

// The print dialog, then `print` to the printer chosen as long work; a failure is said.
void printReport(const std::function<Status(QPrinter &)> &print, MessageBoxes &boxes, FileDialogs &dialogs)
{
    QPrinter printer(QPrinter::HighResolution);
    // The printer gets the report's page layout and a single copy before the dialog opens, so the
    // dialog starts from those settings.
    setupReportPrinter(printer);
    if (!dialogs.setUpPrinter(printer))
        return;
    // A cancelled print says nothing; only other failures reach the error box.
    if (Status s = print(printer); !s.ok() && !s.cancelled)
        boxes.error(s.error);
}

void savePdf(LogTable &table, MessageBoxes &boxes, FileDialogs &dialogs, WorkWatcher *watcher)
{
    const std::optional<QString> path = dialogs.saveFileName({QStringLiteral("PDF File(*.pdf)")}, QStringLiteral("pdf"));
    if (!path)
        return;
    // The lambda scopes `pdf`, so the ReportPdf and its snapshot of the log end before any error
    // box opens.
    const Status s = [&] {
        ReportPdf pdf(table, *path);
        return runAsLongWork(pdf, QStringLiteral("Writing the report to %1").arg(*path), watcher);
    }();
    if (!s.ok() && !s.cancelled)
        boxes.error(s.error);
}

const QString kPrinting = QStringLiteral("Printing the report");

} // namespace

void previewLogReport(LogTable &table, MessageBoxes &boxes, FileDialogs &dialogs, WorkWatcher *watcher,
                      QWidget *parent)
{
    QCoreApplication::processEvents();
    // An empty log opens no preview and shows no message.
    if (table.count() == 0)
        return;
    std::vector<LogRecord> records;
    {
        // The log is held while it is read, not while the preview is open.
        ReportRecords reading(table);
        // A cancelled read returns silently, and any failed read returns without opening a
        // preview.
        if (Status s = runAsLongWork(reading, QStringLiteral("Making the report"), watcher); !s.ok()) {
            if (!s.cancelled)
                boxes.error(s.error);
            return;
        }
        // The records are moved out before `reading` ends at the brace, so the preview works on
        // its own copy and not on the log.
        records = reading.take();
    }
    // Printing from the preview prints the records the preview passes in, not the table;
    // ReportPrint keeps a pointer to `shown`, which lives for the whole long work.
    ReportPreview preview(std::move(records), [&](const std::vector<LogRecord> &shown) {
        printReport([&](QPrinter &printer) {
            ReportPrint printing(printer, shown);
            return runAsLongWork(printing, kPrinting, watcher);
        }, boxes, dialogs);
    }, parent);
    preview.exec();
}

void printLog(LogTable &table, MessageBoxes &boxes, FileDialogs &dialogs, WorkWatcher *watcher, QWidget *parent)
{
    QCoreApplication::processEvents();
    if (!table.isOpen()) {
        boxes.information(kNoLogOpen);
        return;
    }
    if (table.isHeld()) {
        boxes.information(table.heldStatus().error);
        return;
    }
    const std::int64_t records = table.count();
    // Rounds up: with 37 rows a page, 75 records give (75 + 36) / 37 = 3 pages.
    const std::int64_t pages = (records + reportRowsPerPage() - 1) / reportRowsPerPage();
    // At 37 rows a page this lets up to 18 500 records into the preview.
    if (pages <= kLargestPreviewPages) {
        previewLogReport(table, boxes, dialogs, watcher, parent);
        return;
    }
    const QString question = QStringLiteral("The report of %1 records has %2 pages, too many for the preview. "
                                            "Print it directly, or save it as a PDF file?")
                                 .arg(records)
                                 .arg(pages);
    // Cancel as the close answer makes Escape or closing the box do nothing, like the Cancel
    // button.
    switch (boxes.choose(question, kLargeReportChoices, Cancel)) {
    case Print:
        printReport([&](QPrinter &printer) {
            // Built on the table, the report is read from a snapshot while pages are drawn, not
            // gathered in memory first.
            ReportPrint printing(printer, table);
            return runAsLongWork(printing, kPrinting, watcher);
        }, boxes, dialogs);
        break;
    case SavePdf: savePdf(table, boxes, dialogs, watcher); break;
    default: break;
    }
}

} // namespace kx::log
