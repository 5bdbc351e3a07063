// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_fakes.h"

#include "log/log_print.h"
#include "log/log_report.h"
#include "log/report_preview.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <QProcess>
#include <QRegularExpression>

namespace kx::log::testing {
namespace {

using LogReportTest = LogFixture;

// Runs pdftotext on a single page with -layout, so each report line stays on one text line. It
// waits up to ten seconds and returns whatever the tool wrote, which is empty if it could not run.
QString pageText(const QString &pdf, int page)
{
    QProcess p;
    p.start("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(10000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pageCount(const QString &pdf)
{
    // Counts page objects by "/Type /Page" with any spacing. The [^s] leaves out the "/Pages" tree
    // node, so only real pages are counted.
    return int(QString::fromLatin1(fileBytes(pdf)).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

TEST_F(LogReportTest, SixtyRecordsGiveTwoFullPages)
{
    // Traced with 37 per page: page 1 holds records 1 to 37 and page 2 holds 38 to 60.
    const int perPage = reportRowsPerPage();
    ASSERT_EQ(perPage, 37);
    for (int i = 1; i <= 60; ++i)
        ASSERT_TRUE(table.append(record(i, "3.999", i % 2 ? "AC" : "", "k*", "AUTO")).ok());
    const QString pdf = path("log.pdf");
    ASSERT_TRUE(writeLogReportPdf(table, pdf).ok());
    ASSERT_EQ(pageCount(pdf), 2);
    for (int page = 1; page <= 2; ++page) {
        const QString text = pageText(pdf, page);
        EXPECT_TRUE(text.contains("The Data Print Title")) << page;
        EXPECT_TRUE(text.contains(QRegularExpression("No\\s+Time\\s+DC/AC\\s+Value\\s+Unit\\s+AUTO"))) << page;
        EXPECT_TRUE(text.contains("The Data Print Foot")) << page;
        EXPECT_TRUE(text.contains(u"kΩ"_qs)) << page;
        // Each page's lines: the first and last record on it and not the next page's first.
        const int first = (page - 1) * perPage + 1, last = std::min(60, page * perPage);
        for (int no : {first, last})
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\n\\s*%1\\s").arg(no)))) << no;
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\n\\s*%1\\s").arg(last + 1)))) << page;
    }
}

TEST_F(LogReportTest, EmptyLogGivesNoReport)
{
    const QString pdf = path("empty.pdf");
    // An empty log counts as success but writes no file at all.
    ASSERT_TRUE(writeLogReportPdf(table, pdf).ok());
    EXPECT_FALSE(QFileInfo::exists(pdf));
    appendRecords(1);
    ASSERT_TRUE(writeLogReportPdf(table, pdf).ok());
    EXPECT_EQ(pageCount(pdf), 1);
}

// Runs `act` on the modal window once one is up; stops looking when `timer` goes.
void whenModal(QTimer &timer, std::function<void(QWidget *)> act)
{
    // The dialog runs its own modal event loop, so the caller is blocked; a 10 ms timer keeps
    // looking for it. The timer must outlive the modal call, and is stopped before act so nested
    // dialogs in act are not acted on again.
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&timer, act] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            timer.stop();
            act(dialog);
        }
    });
    timer.start();
}

TEST_F(LogReportTest, PreviewShowsTheRecordsLoggedBeforeIt)
{
    // 37 records fill exactly one page.
    appendRecords(37);
    int pages = -1, pagesAfterMore = -1;
    QTimer poll;
    whenModal(poll, [&](QWidget *dialog) {
        auto *preview = dynamic_cast<ReportPreview *>(dialog);
        ASSERT_NE(preview, nullptr);
        pages = preview->pageCount();
        // Readings keep coming while the preview is open, and the log is not held by it; they
        // are not in it.
        EXPECT_FALSE(table.isHeld());
        // Forty more records, numbered from 38, would make a second page if the preview still read
        // the table. The page count after zooming stays at one.
        appendRecords(40, 38);
        preview->zoomIn();
        pagesAfterMore = preview->pageCount();
        dialog->close();
    });
    QWidget parent;
    FakeBoxes boxes;
    FakeDialogs dialogs;
    previewLogReport(table, boxes, dialogs, nullptr, &parent);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(pagesAfterMore, 1);
}

TEST_F(LogReportTest, PreviewPagesReadsOutAndPrintsFromTheKeyboard)
{
    // The C locale fixes how times and numbers are written, so the expected text is stable.
    const LocaleScope c(QLocale::c());
    for (int i = 1; i <= 60; ++i)
        ASSERT_TRUE(table.append(record(i, "3.999", "AC", "k*", "AUTO")).ok());
    FakeBoxes boxes;
    FakeDialogs dialogs;
    dialogs.printTo = path("from-preview.pdf");
    QString firstLabel, firstPage, lastLabel, lastPage;
    bool drawn = false;
    QTimer poll;
    whenModal(poll, [&](QWidget *dialog) {
        auto *preview = dynamic_cast<ReportPreview *>(dialog);
        ASSERT_NE(preview, nullptr);
        QWidget *pages = preview->findChild<QWidget *>(QStringLiteral("ReportPages"));
        auto *view = preview->findChild<QScrollArea *>();
        const auto *label = preview->findChild<QLabel *>(QStringLiteral("ReportPage"));
        for (const QPushButton *button : preview->findChildren<QPushButton *>())
            EXPECT_FALSE(button->accessibleName().isEmpty()) << button->text().toStdString();
        firstLabel = label->text();
        firstPage = view->accessibleDescription();
        // The pages are drawn: the first page's top differs from a blank sheet.
        QImage sheet = pages->grab(QRect(0, 0, pages->width(), pages->height() / 4)).toImage();
        QImage blank(sheet.size(), sheet.format());
        blank.fill(Qt::white);
        drawn = !sheet.isNull() && sheet != blank;
        preview->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(preview));
        // Ctrl+P prints to the fake dialogs' print target, without a real printer.
        QTest::keyClick(preview, Qt::Key_P, Qt::ControlModifier);
        QScrollBar *bar = view->verticalScrollBar();
        // Scrolling to the end makes the label and description follow to the last page.
        bar->setValue(bar->maximum());
        lastLabel = label->text();
        lastPage = view->accessibleDescription();
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    QWidget parent;
    printLog(table, boxes, dialogs, nullptr, &parent);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(firstLabel, "Page 1 of 2");
    // The description lists the page label, the title and the headings joined by ", ", then one
    // line per record.
    EXPECT_TRUE(firstPage.startsWith(u"Page 1 of 2\nThe Data Print Title\nNo, Time, DC/AC, Value, Unit, AUTO\n"
                                     u"1, 09:30:01, AC, 3.999, kΩ, AUTO\n2, "_qs))
        << firstPage.toStdString();
    EXPECT_EQ(lastLabel, "Page 2 of 2");
    EXPECT_TRUE(lastPage.contains(u"\n60, 09:30:00, AC, 3.999, kΩ, AUTO\nThe Data Print Foot"_qs)) << lastPage.toStdString();
    // Ctrl+P printed the records of the preview.
    EXPECT_EQ(pageCount(path("from-preview.pdf")), 2);
    EXPECT_TRUE(boxes.errors.isEmpty());
}

TEST_F(LogReportTest, EmptyLogOpensNoPreview)
{
    bool opened = false;
    QTimer poll;
    whenModal(poll, [&](QWidget *dialog) {
        opened = true;
        dialog->close();
    });
    FakeBoxes boxes;
    FakeDialogs dialogs;
    // There is no parent widget; an empty log must return before any dialog opens.
    previewLogReport(table, boxes, dialogs, nullptr, nullptr);
    EXPECT_FALSE(opened);
}

TEST_F(LogReportTest, PrintShowsASmallLogInThePreview)
{
    // One full page is small enough to preview, so no question is asked.
    appendRecords(37);
    FakeBoxes boxes;
    FakeDialogs dialogs;
    int pages = -1;
    QTimer poll;
    whenModal(poll, [&](QWidget *dialog) {
        pages = dynamic_cast<ReportPreview *>(dialog)->pageCount();
        dialog->close();
    });
    QWidget parent;
    printLog(table, boxes, dialogs, nullptr, &parent);
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(boxes.asked.isEmpty());
}

TEST_F(LogReportTest, PrintOffersALongLogToPrinterOrPdfWithoutPreview)
{
    // One record more than the largest preview can hold adds one page beyond its limit.
    const int records = kLargestPreviewPages * reportRowsPerPage() + 1;
    appendRecords(records);
    FakeBoxes boxes;
    FakeDialogs dialogs;
    bool previewed = false;
    QTimer poll;
    whenModal(poll, [&](QWidget *dialog) {
        previewed = true;
        dialog->close();
    });
    const QString printed = path("printed.pdf"), saved = path("saved.pdf");
    dialogs.printTo = printed;
    dialogs.answers = {saved};
    // Three calls answer Print, Save as PDF and Cancel in turn. Cancel writes nothing, while each
    // of the other two writes every page.
    boxes.choices = {"Print", "Save as PDF", "Cancel"};
    for (int i = 0; i < 3; ++i)
        printLog(table, boxes, dialogs, nullptr, nullptr);
    EXPECT_FALSE(previewed);
    ASSERT_EQ(boxes.asked.size(), 3);
    // The question names the record count and the page count it worked out.
    EXPECT_EQ(boxes.asked[0], QStringLiteral("The report of %1 records has %2 pages, too many for the preview. "
                                             "Print it directly, or save it as a PDF file?")
                                  .arg(records)
                                  .arg(kLargestPreviewPages + 1));
    EXPECT_EQ(pageCount(printed), kLargestPreviewPages + 1);
    EXPECT_EQ(pageCount(saved), kLargestPreviewPages + 1);
    EXPECT_TRUE(boxes.errors.isEmpty());
}

} // namespace
} // namespace kx::log::testing
