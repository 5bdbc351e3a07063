// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/log_file_work.h"
#include "log/log_record.h"
#include "log/sqlite_db.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

class QPageLayout;
class QPainter;
class QPrinter;

namespace kx::log {

class LogTable;

// `LogReport`: the log printed as a banded table report on A4 portrait with 10 mm margins: title
// and column headings at the top of every page, one line per record, the footer at the bottom of
// every page. A log with no records makes no report.

// Detail lines that fit on one page between the header bands and the footer.
int reportRowsPerPage();

// The report's page: A4 portrait, 10 mm margins.
const QPageLayout &reportPageLayout();
// Sets the report's page on a printer, one copy, all pages.
void setupReportPrinter(QPrinter &printer);

// Draws one page of the report, with the painter's origin at the corner of the page's printable
// area; the one render function of the preview on screen, the printer and PDF. `zoom` scales the
// page from its printed size on the painter's device.
void drawReportPage(QPainter &painter, std::span<const LogRecord> records, double zoom = 1);
// The text of one page, a line per line of the page, its fields apart: what a screen reader reads.
QString reportPageText(std::span<const LogRecord> records);

// The records of the report, read from the log as it stands, for the preview.
class ReportRecords : public LogFileWork {
public:
    explicit ReportRecords(LogTable &table);
    Status run(WorkProgress &progress) override;
    std::vector<LogRecord> take() { return std::move(m_records); }

private:
    std::optional<LogSnapshot> m_snapshot;
    std::vector<LogRecord> m_records;
};

// The report on a printer set up by the print dialog: the log as it stands, or records read
// before. Cancelled, the print job is aborted.
class ReportPrint : public LogFileWork {
public:
    ReportPrint(QPrinter &printer, LogTable &table);
    ReportPrint(QPrinter &printer, const std::vector<LogRecord> &records);
    Status run(WorkProgress &progress) override;

private:
    QPrinter &m_printer;
    std::optional<LogSnapshot> m_snapshot;
    const std::vector<LogRecord> *m_records = nullptr;
};

// The report as a PDF file at `path`, written through a temporary file beside it, so a cancelled
// or failed write leaves any file there as it was. No records, no file.
class ReportPdf : public LogFileWork {
public:
    ReportPdf(LogTable &table, const QString &path);
    Status run(WorkProgress &progress) override;

private:
    QString m_path;
    std::optional<LogSnapshot> m_snapshot;
};

// `ReportPdf` on the calling thread.
Status writeLogReportPdf(LogTable &table, const QString &path);

} // namespace kx::log
