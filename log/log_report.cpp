// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_report.h"

#include "display/unit_glyphs.h"
#include "log/log_table.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <array>
#include <cmath>
#include <functional>

namespace kx::log {

namespace {

// Band sizes and text positions in millimetres from the band's top-left corner.
constexpr double kPrintableHeight = 297.0 - 2 * 10.0;
// The band is as wide as the A4 page less its two 10 mm margins, rounded down: 210 - 20 = 190.
constexpr double kBandWidth = 189.97;
constexpr double kHeaderHeight = 10.58;
constexpr double kDetailHeight = 6.61;
constexpr double kTitleTop = 2.12;
constexpr double kHeadingTop = 4.23;
constexpr double kFieldTop = 2.12;
constexpr double kFootLeft = 8.47;
constexpr double kFootTop = 4.23;
// The font size is multiplied by the zoom in drawReportPage.
constexpr double kFontPoints = 10;
// What a high-resolution printer writing PDF draws at.
constexpr int kPdfResolution = 1200;

// Heading and field keep separate left edges because some differ, as DC/AC at 64.29 and 65.62 mm.
struct ReportColumn {
    const char *heading;
    double headingLeft;
    double fieldLeft;
};

// The order must match the array reportFields returns, which is indexed alongside this table.
constexpr ReportColumn kColumns[] = {
    {"No", 8.47, 8.47},     {"Time", 33.87, 33.87},   {"DC/AC", 64.29, 65.62},
    {"Value", 99.48, 99.48}, {"Unit", 132.29, 131.23}, {"AUTO", 162.98, 162.98},
};

const QString kTitle = QStringLiteral("The Data Print Title");
const QString kFoot = QStringLiteral("The Data Print Foot");

// The fields of a record as a line of the report shows them.
std::array<QString, std::size(kColumns)> reportFields(const LogRecord &r, const TimeOfDayText &timeText)
{
    // The unit is passed through unitGlyphs before it is printed.
    return {QString::number(r.no), timeText(r.time), r.coupling, r.value, display::unitGlyphs(r.unit), r.rangeMode};
}

class Page {
public:
    // Dots per millimetre come from the device's vertical logical DPI: at 1200 dpi that is 1200 /
    // 25.4 ≈ 47.24, times the zoom.
    Page(QPainter &painter, double zoom)
        : m_painter(painter)
        , m_dotsPerMm(painter.device()->logicalDpiY() / 25.4 * zoom)
    {
    }

    // A text sized to its content from (left, top), wrapping at the band's right edge.
    void text(double left, double top, const QString &text, Qt::Alignment align = Qt::AlignLeft)
    {
        // The box reaches from `left` to the band's right edge and is one header band tall, so
        // long text wraps inside the band.
        const QRectF box(mm(left), mm(top), mm(kBandWidth - left), mm(kHeaderHeight));
        m_painter.drawText(box, int(align | Qt::AlignTop | Qt::TextWordWrap), text);
    }

private:
    double mm(double length) const { return length * m_dotsPerMm; }

    QPainter &m_painter;
    double m_dotsPerMm;
};

// A line below the page's last record, which leaves room for one line at least.
void drawReportNote(QPainter &painter, std::size_t records, const QString &note)
{
    Page page(painter, 1);
    // Below the title and heading bands and the page's rows: with 10 records the note's top is
    // 21.16 + 66.1 + 2.12 = 89.38 mm.
    page.text(kColumns[0].fieldLeft, 2 * kHeaderHeight + double(records) * kDetailHeight + kFieldTop, note);
}

// Takes the records one by one and draws each page once it is full, the last when they end.
class PagedReport {
public:
    PagedReport(QPainter &painter, QPagedPaintDevice &device)
        : m_painter(painter)
        , m_device(device)
    {
        // One page of records is reserved, as no more are ever held at once.
        m_rows.reserve(std::size_t(reportRowsPerPage()));
    }
    void add(const LogRecord &record)
    {
        m_rows.push_back(record);
        // A full page is drawn as soon as it fills, so memory stays at one page however long the
        // source is.
        if (m_rows.size() == std::size_t(reportRowsPerPage()))
            drawPage();
    }
    void finish()
    {
        // An empty report draws no page, and a last full page already drawn by `add` is not drawn
        // again.
        if (!m_rows.empty())
            drawPage();
    }
    // The records read so far, then on their page that those after them are missing and why.
    void finishShort(const QString &reason)
    {
        // This always draws a page, even when no records remain for it, so the note is printed.
        drawPage(QStringLiteral("Records are missing from here on: %1").arg(reason));
    }

private:
    void drawPage(const QString &note = {})
    {
        // The first page is the one the painter began on; only later pages call newPage.
        if (m_pages++ > 0)
            m_device.newPage();
        drawReportPage(m_painter, m_rows);
        if (!note.isEmpty())
            drawReportNote(m_painter, m_rows.size(), note);
        m_rows.clear();
    }

    QPainter &m_painter;
    QPagedPaintDevice &m_device;
    std::vector<LogRecord> m_rows;
    int m_pages = 0;
};

using RecordSource = std::function<Status(const std::function<void(const LogRecord &)> &, WorkProgress &)>;

// The records of a report kept in memory, counted a page at a time.
RecordSource recordsIn(const std::vector<LogRecord> &records)
{
    return [&records](const std::function<void(const LogRecord &)> &visit, WorkProgress &progress) {
        const std::size_t perPage = std::size_t(reportRowsPerPage());
        // Cancelling is checked once per page of records, and progress moves by the number of
        // records on that page.
        for (std::size_t first = 0; first < records.size(); first += perPage) {
            if (progress.cancelled())
                return workCancelled();
            const std::size_t end = std::min(records.size(), first + perPage);
            for (std::size_t i = first; i < end; ++i)
                visit(records[i]);
            progress.advance(std::int64_t(end - first));
        }
        return Status{};
    };
}

RecordSource recordsOf(const LogSnapshot &snapshot)
{
    return [&snapshot](const std::function<void(const LogRecord &)> &visit, WorkProgress &progress) {
        return snapshot.forEach(visit, progress);
    };
}

// Paints the report of `source` on `device`, with a painter begun here, on this thread; a failure
// is the reason alone.
Status paintReport(QPagedPaintDevice &device, const RecordSource &source, WorkProgress &progress)
{
    QPainter painter;
    // A device the painter cannot begin on yields a reason alone, which callers prefix with their
    // own context.
    if (!painter.begin(&device))
        return {QStringLiteral("it cannot be drawn on")};
    PagedReport report(painter, device);
    const Status read = source([&](const LogRecord &record) { report.add(record); }, progress);
    // On cancel the pages drawn so far stay but no last page is added; on failure a last page
    // notes why records are missing.
    if (read.ok())
        report.finish();
    else if (!read.cancelled)
        report.finishShort(read.error);
    // A failed end is reported only after a successful read; otherwise the read's own status is
    // kept.
    if (!painter.end() && read.ok())
        return {QStringLiteral("the report could not be finished")};
    return read;
}

// The report of `source` as a PDF file at `path`, through a temporary file beside it.
Status writePdf(const QString &path, const QPageLayout &layout, int resolution, const RecordSource &source,
                WorkProgress &progress)
{
    const auto failed = [&path](const QString &reason) {
        return Status{QStringLiteral("Cannot write %1: %2").arg(path, reason)};
    };
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed or
    // cancelled report leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    Status s;
    {
        QPdfWriter pdf(&file);
        pdf.setPageLayout(layout);
        pdf.setResolution(resolution);
        s = paintReport(pdf, source, progress);
    }
    if (!s.ok()) {
        file.cancelWriting();
        // A cancel is passed on unchanged; any other failure is prefixed with the path.
        return s.cancelled ? s : failed(s.error);
    }
    if (!file.commit())
        return failed(file.errorString());
    return {};
}

} // namespace

int reportRowsPerPage()
{
    // Three header bands are taken for the title, the headings and the foot: (277 - 31.74) / 6.61
    // ≈ 37.1, so 37 rows.
    return int(std::floor((kPrintableHeight - 3 * kHeaderHeight) / kDetailHeight));
}

const QPageLayout &reportPageLayout()
{
    // Built once and shared by the printer setup and every PDF written with it.
    static const QPageLayout page(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                  QPageLayout::Millimeter);
    return page;
}

void setupReportPrinter(QPrinter &printer)
{
    printer.setPageLayout(reportPageLayout());
    // Not full page: drawing coordinates start inside the 10 mm margins, where the bands are
    // measured from.
    printer.setFullPage(false);
    printer.setCopyCount(1);
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setPrintRange(QPrinter::AllPages);
}

QString reportPageText(std::span<const LogRecord> records)
{
    // One page as plain lines: the title, the headings and each record joined by commas, then the
    // foot.
    QStringList lines{kTitle};
    QStringList headings;
    for (const ReportColumn &c : kColumns)
        headings << QString::fromLatin1(c.heading);
    lines << headings.join(QStringLiteral(", "));
    // Made once per page so each second's text is formatted once, as TimeOfDayText caches.
    const TimeOfDayText timeText;
    for (const LogRecord &r : records) {
        const auto fields = reportFields(r, timeText);
        lines << QStringList(fields.begin(), fields.end()).join(QStringLiteral(", "));
    }
    lines << kFoot;
    return lines.join(u'\n');
}

void drawReportPage(QPainter &painter, std::span<const LogRecord> records, double zoom)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(kFontPoints * zoom);
    painter.setFont(font);
    // The pen takes the application's window-text colour.
    painter.setPen(QGuiApplication::palette().color(QPalette::WindowText));
    Page page(painter, zoom);
    const TimeOfDayText timeText;
    // The title starts at the band's left edge and is centred across the whole band.
    page.text(0, kTitleTop, kTitle, Qt::AlignHCenter);
    for (const ReportColumn &c : kColumns)
        page.text(c.headingLeft, kHeaderHeight + kHeadingTop, QString::fromLatin1(c.heading));
    // Records start below the title and heading bands, one detail band apart.
    double top = 2 * kHeaderHeight;
    for (const LogRecord &r : records) {
        const auto fields = reportFields(r, timeText);
        for (std::size_t i = 0; i < std::size(kColumns); ++i)
            page.text(kColumns[i].fieldLeft, top + kFieldTop, fields[i]);
        top += kDetailHeight;
    }
    // The foot sits in the last header band of the printable height: 277 - 10.58 + 4.23 = 270.65
    // mm.
    page.text(kFootLeft, kPrintableHeight - kHeaderHeight + kFootTop, kFoot);
}

ReportRecords::ReportRecords(LogTable &table)
{
    // A held table keeps its held status in `m_checked` and no snapshot is taken.
    if (table.isHeld())
        m_checked = table.heldStatus();
    else
        m_snapshot.emplace(table, QStringLiteral("the report is being made"));
}

Status ReportRecords::run(WorkProgress &progress)
{
    progress.setTotal(m_snapshot->count());
    m_records.reserve(std::size_t(m_snapshot->count()));
    return m_snapshot->forEach([this](const LogRecord &record) { m_records.push_back(record); }, progress);
}

ReportPrint::ReportPrint(QPrinter &printer, LogTable &table)
    : m_printer(printer)
{
    if (table.isHeld())
        m_checked = table.heldStatus();
    else
        m_snapshot.emplace(table, QStringLiteral("the report is being printed"));
}

ReportPrint::ReportPrint(QPrinter &printer, const std::vector<LogRecord> &records)
    : m_printer(printer)
    , m_records(&records)
{
}

Status ReportPrint::run(WorkProgress &progress)
{
    // Built on a list of records, the report reads that list; built on the table, it reads the
    // snapshot.
    const RecordSource source = m_records ? recordsIn(*m_records) : recordsOf(*m_snapshot);
    // The progress total is the number of records, matching what the sources advance by.
    progress.setTotal(m_records ? std::int64_t(m_records->size()) : m_snapshot->count());
    // Printed to a file, the report is a PDF file written whole or not at all, like any other.
    if (!m_printer.outputFileName().isEmpty())
        return writePdf(m_printer.outputFileName(), m_printer.pageLayout(), m_printer.resolution(), source, progress);
    const Status s = paintReport(m_printer, source, progress);
    if (s.ok() || s.cancelled)
        return s;
    // Only the printer path names the printer in its message; cancels and successes pass through.
    return {QStringLiteral("Cannot print the report on %1: %2").arg(m_printer.printerName(), s.error)};
}

ReportPdf::ReportPdf(LogTable &table, const QString &path)
    : m_path(path)
{
    if (table.isHeld())
        m_checked = table.heldStatus();
    else
        m_snapshot.emplace(table, QStringLiteral("the report is being written"));
}

Status ReportPdf::run(WorkProgress &progress)
{
    // An empty snapshot writes no file and counts as success.
    if (m_snapshot->count() == 0)
        return {};
    progress.setTotal(m_snapshot->count());
    // The written PDF always uses the A4 report layout at 1200 dpi, independent of any printer.
    return writePdf(m_path, reportPageLayout(), kPdfResolution, recordsOf(*m_snapshot),
                    progress);
}

Status writeLogReportPdf(LogTable &table, const QString &path)
{
    ReportPdf pdf(table, path);
    return runHere(pdf);
}

} // namespace kx::log
