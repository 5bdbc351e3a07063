// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/report_preview.h"

#include "log/log_report.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPageLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kx::log {

namespace {

constexpr int kGap = 12;
// Each zoom in multiplies by this and each zoom out divides by it, within the limits below: from
// 1, six steps in give about 3.81 and a seventh is held at 4, so the next step out gives 3.2, not
// 3.05.
constexpr double kZoomStep = 1.25;
constexpr double kSmallestZoom = 0.25;
constexpr double kLargestZoom = 4;

// The accessible name is the caption without its ellipsis, and the tooltip adds the shortcut in
// the platform's own notation, as in "Print (Ctrl+P)". Auto-default is off so that Enter in the
// dialog does not press whichever button last had the focus.
QPushButton *toolButton(QWidget *parent, const char *name, const QString &caption, const QKeySequence &keys)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(QString(caption).remove(u'…'));
    button->setToolTip(QStringLiteral("%1 (%2)").arg(button->accessibleName(), keys.toString(QKeySequence::NativeText)));
    button->setShortcut(keys);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The pages, under one another on a grey ground, each drawn only while it is in sight.
class ReportPages : public QWidget {
public:
    // Only a reference to the records is kept, so the vector it names must outlive these pages;
    // both rectangles come from the layout the report prints with.
    ReportPages(const std::vector<LogRecord> &records, QWidget *parent)
        : QWidget(parent)
        , m_records(records)
        , m_sheet(reportPageLayout().fullRect(QPageLayout::Millimeter))
        , m_printable(reportPageLayout().paintRect(QPageLayout::Millimeter))
    {
        setObjectName(QStringLiteral("ReportPages"));
        setFocusPolicy(Qt::NoFocus);
        resizeToPages();
    }

    int pageCount() const
    {
        // Rounds up: 101 records at 50 a page make (101 + 49) / 50 = 3 pages, and no records make
        // 0.
        const auto perPage = std::size_t(reportRowsPerPage());
        return int((m_records.size() + perPage - 1) / perPage);
    }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom)
    {
        // The fixed size is recomputed before the repaint because the scroll area takes its range
        // from that size.
        m_zoom = std::clamp(zoom, kSmallestZoom, kLargestZoom);
        resizeToPages();
        update();
    }
    // The page whose top is nearest above `y`.
    int pageAt(int y) const { return std::clamp(int((y - kGap / 2) / pageStep()), 0, std::max(pageCount() - 1, 0)); }
    std::span<const LogRecord> recordsOf(int page) const
    {
        // The last page gets only what is left: with 101 records at 50 a page, page 2 spans record
        // 100 alone, and with no records page 0 is an empty span.
        const auto perPage = std::size_t(reportRowsPerPage());
        const std::size_t first = std::size_t(page) * perPage;
        return std::span<const LogRecord>(m_records).subspan(first, std::min(perPage, m_records.size() - first));
    }

protected:
    // Only pages that meet the exposed rectangle are drawn: the loop starts at the page under its
    // top and stops at the first page whose top lies below its bottom. Each page is drawn from the
    // printable area's top-left, and restoring the painter places the next sheet from the widget's
    // own origin again.
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
        const int first = pageAt(event->rect().top());
        for (int page = first; page < pageCount() && pageTop(page) < event->rect().bottom(); ++page) {
            const QRectF sheet(kGap, pageTop(page), mm(m_sheet.width()), mm(m_sheet.height()));
            painter.fillRect(sheet, Qt::white);
            painter.save();
            painter.translate(sheet.topLeft() + QPointF(mm(m_printable.left()), mm(m_printable.top())));
            drawReportPage(painter, recordsOf(page), m_zoom);
            painter.restore();
        }
    }

private:
    // Millimetres to pixels at the widget's vertical resolution and the zoom: 210 mm at 96 dpi and
    // zoom 1 is 210 × 96 / 25.4 ≈ 793.7 pixels.
    double mm(double length) const { return length * logicalDpiY() / 25.4 * m_zoom; }
    // Each page has one gap above it. pageAt subtracts half a gap before dividing by this step, so
    // a page counts from half a gap above its top: with a step of 1012, y = 1020 gives (1020 − 6)
    // / 1012, page 1, whose top is at 1024.
    double pageStep() const { return mm(m_sheet.height()) + kGap; }
    double pageTop(int page) const { return kGap + page * pageStep(); }
    void resizeToPages()
    {
        // The height is the top that a page after the last would have, which leaves one gap under
        // the last page, as there is one above the first.
        setFixedSize(int(std::ceil(mm(m_sheet.width()))) + 2 * kGap, int(std::ceil(pageTop(pageCount()))));
    }

    const std::vector<LogRecord> &m_records;
    // The page and its printable area, in millimetres.
    QRectF m_sheet;
    QRectF m_printable;
    double m_zoom = 1;
};

// The records are moved into m_records before the pages are made, because the pages keep a
// reference to that member.
ReportPreview::ReportPreview(std::vector<LogRecord> records, Print print, QWidget *parent)
    : QDialog(parent)
    , m_records(std::move(records))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("%1: the report").arg(QApplication::applicationDisplayName()));
    setAccessibleName(QStringLiteral("Report preview"));

    m_pages = new ReportPages(m_records, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ReportScroll"));
    m_scroll->setAccessibleName(QStringLiteral("Report pages"));
    m_scroll->setWidget(m_pages);
    m_scroll->setAlignment(Qt::AlignHCenter);
    // The scroll area takes the focus rather than the pages, so arrow and page keys scroll the
    // report.
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    m_scroll->verticalScrollBar()->setSingleStep(40);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("ReportPage"));

    QPushButton *printButton = toolButton(this, "ReportPrint", QStringLiteral("Print…"), QKeySequence::Print);
    QPushButton *zoomInButton = toolButton(this, "ReportZoomIn", QStringLiteral("Zoom in"), QKeySequence::ZoomIn);
    QPushButton *zoomOutButton = toolButton(this, "ReportZoomOut", QStringLiteral("Zoom out"), QKeySequence::ZoomOut);
    QPushButton *closeButton = toolButton(this, "ReportClose", QStringLiteral("Close"), QKeySequence(Qt::Key_Escape));
    connect(printButton, &QPushButton::clicked, this, [this, print] { print(m_records); });
    connect(zoomInButton, &QPushButton::clicked, this, &ReportPreview::zoomIn);
    connect(zoomOutButton, &QPushButton::clicked, this, &ReportPreview::zoomOut);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Scrolling renames the page in sight and renews the accessible description.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPreview::showCurrentPage);

    auto *tools = new QHBoxLayout;
    for (QWidget *tool : std::initializer_list<QWidget *>{printButton, zoomInButton, zoomOutButton, m_pageLabel})
        tools->addWidget(tool);
    tools->addStretch();
    tools->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_scroll);
    resize(m_pages->width() + 60, 760);
    m_scroll->setFocus();
    // Called once here so the label and description are filled before the first scroll.
    showCurrentPage();
}

int ReportPreview::pageCount() const
{
    return m_pages->pageCount();
}

int ReportPreview::currentPage() const
{
    // The page under a point a third of the way down the view counts as in sight: with a view 600
    // pixels high scrolled to 900, that is pageAt(1100).
    return m_pages->pageAt(m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() / 3);
}

void ReportPreview::zoomIn()
{
    zoomBy(kZoomStep);
}

void ReportPreview::zoomOut()
{
    zoomBy(1 / kZoomStep);
}

void ReportPreview::zoomBy(double factor)
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // The same place of the report stays in sight.
    const double at = m_pages->height() > 0 ? double(bar->value()) / m_pages->height() : 0;
    m_pages->setZoom(m_pages->zoom() * factor);
    // The place is kept as a fraction of the height: scrolled to 500 of 2000 pixels is 0.25, and
    // after zooming to 2500 pixels the bar is set to 625.
    bar->setValue(int(at * m_pages->height()));
    // Called directly because setValue signals only when the value changes; at the top it stays 0
    // while the page under the view's upper third may differ.
    showCurrentPage();
}

void ReportPreview::showCurrentPage()
{
    const int page = currentPage();
    m_pageLabel->setText(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pageCount()));
    // A screen reader gets the page's name and then the text of its lines.
    m_scroll->setAccessibleDescription(m_pageLabel->text() + u'\n' + reportPageText(m_pages->recordsOf(page)));
}

} // namespace kx::log
