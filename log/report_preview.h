// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/log_record.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLabel;
class QScrollArea;

namespace kx::log {

class ReportPages;

// `LogReport` in its preview, as it prints: the pages under one another, each drawn from the
// report's records as it comes into sight, so a long report costs no more than the pages on the
// screen. "Print…" (Ctrl+P) hands the records to `print`; "Zoom in" (Ctrl++) and "Zoom out"
// (Ctrl+-) scale the pages; Escape or "Close" ends it. The page in sight is named ("Page 3 of
// 271"), and that name and the page's lines are the accessible description of the pages' view.
class ReportPreview : public QDialog {
public:
    using Print = std::function<void(const std::vector<LogRecord> &records)>;

    ReportPreview(std::vector<LogRecord> records, Print print, QWidget *parent);

    int pageCount() const;
    // The page in sight, from 0.
    int currentPage() const;
    void zoomIn();
    void zoomOut();

private:
    void zoomBy(double factor);
    void showCurrentPage();

    std::vector<LogRecord> m_records;
    ReportPages *m_pages;
    QScrollArea *m_scroll;
    QLabel *m_pageLabel;
};

} // namespace kx::log
