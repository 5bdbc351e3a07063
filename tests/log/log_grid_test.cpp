// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_fakes.h"

#include "log/log_grid.h"
#include "tests/support/paint_counter.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QSignalSpy>
#include <QTest>

namespace kx::log::testing {
namespace {

// Fixture that puts a LogGrid over the fixture's table and reads the view's own model. View row 0
// is therefore the first record in sight, not record 0, and the model holds only the rows the view
// needs.
struct LogGridTest : LogFixture {
    // Long enough for the grid to follow what was appended.
    static void settle() { QTest::qWait(LogGrid::kFollowMilliseconds + 50); }
    void showGrid()
    {
        // The size is fixed so the number of rows in sight is small and the same in every test.
        // Tests still read that number back through rowsInSight() rather than assume it.
        grid.resize(300, 160);
        grid.show();
        settle();
    }
    LogGridView &view() const { return *grid.rowsView(); }
    QAbstractItemModel &rows() const { return *view().model(); }
    QString cell(int viewRow, int column) const { return rows().index(viewRow, column).data().toString(); }
    // With nothing selected, value(0, {}) yields an invalid QModelIndex, whose row() is -1. Tests
    // compare against -1 for "no row highlighted".
    int selectedRow() const { return view().selectionModel()->selectedRows().value(0, {}).row(); }

    // A member, so it is built after the LogFixture base and its table, as C++ initialises bases
    // before members.
    LogGrid grid{table, kGridWidths4k};
};

TEST_F(LogGridTest, ShowsTheSixColumns)
{
    // The unit is stored as "k*", and the expectations below show it as kΩ. The last field is the
    // logged moment, which is not a grid column.
    const LogRecord r{7, QTime(8, 1, 2), "-12.34", -1234, "AC", "k*", "MANU", "2026-12-12T08:01:02.003+01:00"};
    ASSERT_TRUE(table.append(r).ok());
    settle();
    const struct {
        int column;
        const char *heading;
        QString text;
        Qt::Alignment alignment;
    } columns[] = {
        {LogGridRows::No, "No", "7", Qt::AlignLeft | Qt::AlignVCenter},
        {LogGridRows::Time, "Time", TimeOfDayText()(QTime(8, 1, 2)), Qt::AlignCenter},
        {LogGridRows::Coupling, "DC/AC", "AC", Qt::AlignCenter},
        {LogGridRows::Value, "Value", "-12.34", Qt::AlignRight | Qt::AlignVCenter},
        {LogGridRows::Unit, "Unit", u"kΩ"_qs, Qt::AlignRight | Qt::AlignVCenter},
        {LogGridRows::RangeMode, "AUTO", "MANU", Qt::AlignCenter},
    };
    // Equality with the table's length means a seventh column, or a missing one, fails here before
    // the loop.
    ASSERT_EQ(rows().columnCount(), int(std::size(columns)));
    for (const auto &c : columns) {
        EXPECT_EQ(rows().headerData(c.column, Qt::Horizontal, Qt::DisplayRole).toString(), c.heading);
        EXPECT_EQ(cell(0, c.column), c.text) << c.heading;
        EXPECT_EQ(rows().index(0, c.column).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), c.alignment);
        // No cell may be editable, on top of the view refusing every edit trigger.
        EXPECT_FALSE(rows().flags(rows().index(0, c.column)) & Qt::ItemIsEditable);
    }
    EXPECT_EQ(view().editTriggers(), QAbstractItemView::NoEditTriggers);
    // Each width set gets a grid of its own, so the widths come from the constructor argument and
    // not from the fixture's grid.
    for (const GridWidths &widths : {kGridWidths40k, kGridWidths4k}) {
        LogGrid build(table, widths);
        for (int c = 0; c < LogGridRows::ColumnCount; ++c)
            EXPECT_EQ(build.rowsView()->columnWidth(c), widths[std::size_t(c)]) << c;
    }
}

TEST_F(LogGridTest, FollowsTheNewestRecordInOneMovePerRefresh)
{
    showGrid();
    // Derived from the 300x160 size and the style. At least three rows are needed because the
    // highlight check compares rows sight-1, sight-2 and sight-3.
    const int sight = view().rowsInSight();
    ASSERT_GE(sight, 3);
    QSignalSpy inserted(&rows(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&rows(), &QAbstractItemModel::dataChanged);
    appendRecords(400);
    settle();
    // The view is given the rows in sight, once, not one row per record.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(rows().rowCount(), sight);
    // Three more records numbered 401 to 403. Traced with sight 6: the current record is index
    // 402, the first in sight is 397, and row 0 shows No 398.
    appendRecords(3, 401);
    settle();
    // The three new records move the rows already inserted. This costs no new insertion and
    // exactly one dataChanged for the whole refresh.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(changed.count(), 1);

    EXPECT_EQ(grid.currentRecord(), 402);
    EXPECT_EQ(grid.firstRecordInSight(), 403 - sight);
    EXPECT_EQ(selectedRow(), sight - 1);
    EXPECT_EQ(cell(sight - 1, LogGridRows::No), "403");
    EXPECT_EQ(cell(0, LogGridRows::No), QString::number(404 - sight));
    // The current row must lie wholly inside the viewport, not half cut off at its lower edge.
    EXPECT_TRUE(view().viewport()->rect().contains(view().visualRect(rows().index(sight - 1, 0))));
    EXPECT_EQ(grid.logScrollBar()->value(), grid.logScrollBar()->maximum());
    // The record indicator marks the current row and no other.
    QHeaderView *indicator = view().verticalHeader();
    // The header is grabbed as one image and cut per row, so marks are compared pixel by pixel.
    const QImage marks = indicator->grab().toImage();
    const auto section = [&](int row) {
        return marks.copy(0, indicator->sectionViewportPosition(row), indicator->width(), indicator->sectionSize(row));
    };
    // Only the current row's section may differ; two ordinary rows must look identical.
    EXPECT_NE(section(sight - 1), section(sight - 2));
    EXPECT_EQ(section(sight - 2), section(sight - 3));
}

TEST_F(LogGridTest, CellsDrawnOnceLookAsTheStyleDrawsThem)
{
    showGrid();
    appendRecords(20);
    settle();
    QWidget *rows = view().viewport();
    // Converted to RGB32 so that equality compares pixels and not the grab's own image format.
    const auto picture = [rows] { return rows->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage fromPictures = picture();
    const QImage again = picture();
    QAbstractItemDelegate *pictures = view().itemDelegate();
    QStyledItemDelegate styled;
    // setItemDelegate does not take ownership, and styled is a local. The grid's own delegate is
    // put back before styled goes out of scope.
    view().setItemDelegate(&styled);
    // The grid's delegate must draw exactly what the plain styled delegate draws for the same
    // rows.
    EXPECT_EQ(fromPictures, picture());
    EXPECT_EQ(again, fromPictures);
    view().setItemDelegate(pictures);

    appendRecords(1, 21);
    settle();
    EXPECT_NE(picture(), fromPictures) << "the control: the rows show other records";
}

TEST_F(LogGridTest, FollowingMovesTheRowsOnScreenAndDrawsOnlyTheNewOnes)
{
    showGrid();
    appendRecords(50);
    settle();
    QWidget *rowsOnScreen = view().viewport();
    const auto onScreen = [&] {
        // grabWindow reads what is on screen now, while grab() redraws the widget afresh.
        // Comparing the two shows whether rows moved on screen match rows drawn anew.
        const QImage window = grid.screen()->grabWindow(grid.winId()).toImage();
        return window.copy(QRect(rowsOnScreen->mapTo(&grid, QPoint()), rowsOnScreen->size()))
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = onScreen();
    // From here on, every paint of the viewport is counted with its area.
    test::PaintCounter paints({rowsOnScreen});
    appendRecords(2, 51);
    settle();
    const QImage after = onScreen();
    // The two rows that came into sight, the one cut by the edge before and the one the highlight
    // left; not all rows.
    const long rowArea = long(view().verticalHeader()->defaultSectionSize()) * rowsOnScreen->width();
    EXPECT_GT(paints.areaOf(rowsOnScreen), 0);
    EXPECT_LE(paints.areaOf(rowsOnScreen), 5 * rowArea);
    // The bound must be smaller than the whole viewport, or a full repaint would also pass.
    EXPECT_LT(5 * rowArea, long(rowsOnScreen->width()) * rowsOnScreen->height());
    EXPECT_NE(after, before) << "the control: the rows show other records";
    EXPECT_EQ(after, rowsOnScreen->grab().toImage().convertToFormat(QImage::Format_RGB32))
        << "the rows moved on screen show what rows drawn afresh show";

    // The same when the user scrolls down a row, the highlight moving along with its record.
    QScrollBar *bar = grid.logScrollBar();
    // Two settled steps make a one-row scroll down from a known place, instead of a jump.
    bar->setValue(bar->maximum() - 3);
    settle();
    bar->setValue(bar->maximum() - 2);
    settle();
    EXPECT_EQ(onScreen(), rowsOnScreen->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(LogGridTest, EmptyingOpeningAndClosingShowTheTableAfresh)
{
    showGrid();
    appendRecords(400);
    settle();
    // The 400 records are saved before the table is emptied, to be opened again further on.
    ASSERT_TRUE(table.saveAsTable(path("a.db")).ok());

    // Clearing takes effect at once, with no settle: no rows, no current record (-1) and nothing
    // to scroll.
    ASSERT_TRUE(table.clear().ok());
    EXPECT_EQ(rows().rowCount(), 0);
    EXPECT_EQ(grid.currentRecord(), -1);
    EXPECT_EQ(grid.logScrollBar()->maximum(), 0);
    // Numbering starts again at 1, and the newer of the two records, in row 1, is highlighted.
    appendRecords(2, 1);
    settle();
    EXPECT_EQ(cell(0, LogGridRows::No), "1");
    EXPECT_EQ(selectedRow(), 1);

    // Another table is shown from its newest record, with its own records.
    ASSERT_TRUE(table.open(path("a.db")).ok());
    // Opening the saved table makes its 400th record, index 399, current, as if it had just been
    // followed.
    EXPECT_EQ(grid.currentRecord(), 399);
    EXPECT_EQ(cell(selectedRow(), LogGridRows::No), "400");

    // Closing leaves the grid as empty as clearing does, with no highlight left behind.
    table.close();
    EXPECT_EQ(rows().rowCount(), 0);
    EXPECT_EQ(grid.currentRecord(), -1);
    EXPECT_EQ(selectedRow(), -1);
}

TEST_F(LogGridTest, ScrollingShowsOldRecordsOfALargeLog)
{
    // Each record's value is its index times 7, and odd indexes are AC. Every row's expected
    // content is therefore computed from its index.
    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(table.append(record(i + 1, qPrintable(QString::number(i * 7)), i % 2 ? "AC" : "DC")).ok());
    showGrid();
    const int sight = view().rowsInSight();
    QScrollBar *bar = grid.logScrollBar();
    // The bar's value is the first record in sight, so it stops once the last page is full. With
    // sight 6, the maximum is 19994 and the page step is 6.
    EXPECT_EQ(bar->maximum(), 20000 - sight);
    EXPECT_EQ(bar->pageStep(), sight);

    // Dragged to record 12345 (No 12346): its values, and those below it, are in sight.
    bar->setValue(12345);
    EXPECT_EQ(grid.firstRecordInSight(), 12345);
    for (int row = 0; row < sight; ++row) {
        EXPECT_EQ(cell(row, LogGridRows::No), QString::number(12346 + row));
        EXPECT_EQ(cell(row, LogGridRows::Value), QString::number((12345 + row) * 7));
        EXPECT_EQ(cell(row, LogGridRows::Coupling), (12345 + row) % 2 ? "AC" : "DC");
    }
    // The current record stays the newest; out of sight, no row is highlighted for it.
    EXPECT_EQ(grid.currentRecord(), 19999);
    EXPECT_EQ(selectedRow(), -1);
    // A page step moves the rows down by sight records. Traced from 12345, row 0 then shows No
    // 12346 + sight.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(cell(0, LogGridRows::No), QString::number(12346 + sight));
    bar->setValue(bar->maximum());
    EXPECT_EQ(selectedRow(), sight - 1);
    // Scrolled up by one, the current record is the row half in sight, and the grid stays put.
    bar->setValue(bar->maximum() - 1);
    EXPECT_EQ(grid.firstRecordInSight(), bar->maximum() - 1);
    EXPECT_EQ(selectedRow(), sight);

    // A new record brings the newest back into sight.
    bar->setValue(0);
    appendRecords(1, 20001);
    settle();
    EXPECT_EQ(grid.currentRecord(), 20000);
    EXPECT_EQ(cell(selectedRow(), LogGridRows::No), "20001");
}

TEST_F(LogGridTest, ALongLogDrawsItsScrollBarOnlyWhenTheSliderMoves)
{
    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(table.append(record(i + 1, "1.000", "DC")).ok());
    showGrid();
    QScrollBar *bar = grid.logScrollBar();
    const auto onScreen = [&] {
        const QImage window = grid.screen()->grabWindow(grid.winId()).toImage();
        return window.copy(QRect(bar->mapTo(&grid, QPoint()), bar->size())).convertToFormat(QImage::Format_RGB32);
    };
    // Counts every paint of the log's bar from here on.
    test::PaintCounter paints({bar});
    // Followed record by record, the slider moves by a fraction of a pixel each time.
    for (int no = 20001; no <= 20005; ++no) {
        appendRecords(1, no);
        settle();
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    // Five followed records end at the bar's maximum yet cost no paint at all.
    EXPECT_EQ(paints.of(bar), 0);
    // No paint was skipped wrongly: what the screen shows matches a freshly drawn bar.
    EXPECT_EQ(onScreen(), bar->grab().toImage().convertToFormat(QImage::Format_RGB32))
        << "the bar on screen is the bar drawn afresh";

    // Moved far, or off its end, it is drawn again.
    bar->setValue(bar->maximum() / 2);
    settle();
    EXPECT_GT(paints.of(bar), 0);
    paints.reset();
    bar->setValue(bar->maximum());
    settle();
    EXPECT_GT(paints.of(bar), 0);
    EXPECT_EQ(onScreen(), bar->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST(LogGridRows, RecordsThatCannotBeReadShowEmptyAndAreSaidOnce)
{
    bool failing = false;
    // The reader fills out with records numbered index + 1, or returns only an error text while
    // failing is set.
    LogGridRows rows([&](std::int64_t first, std::int64_t n, std::vector<LogRecord> &out) {
        if (failing)
            return Status{QStringLiteral("disk I/O error")};
        for (std::int64_t i = first; i < first + n; ++i)
            out.push_back(record(std::int32_t(i + 1), "1.234"));
        return Status{};
    });
    QSignalSpy said(&rows, &LogGridRows::readFailed);
    const auto no = [&](int row) { return rows.index(row, LogGridRows::No).data().toString(); };

    // show(first, n) reads n records from index first into the rows. When reading fails, each
    // cell's text is empty rather than stale.
    rows.show(0, 10);
    EXPECT_EQ(no(0), "1");
    failing = true;
    rows.show(1000, 10);
    EXPECT_EQ(no(0), "");
    ASSERT_EQ(said.count(), 1);
    // The signal carries a fixed lead-in followed by the reader's own error text.
    EXPECT_EQ(said[0][0].toString(), "Some records of the log cannot be shown: disk I/O error");
    // The grid reads again as it moves on: the same failure is not said again.
    rows.show(2000, 10);
    rows.show(2005, 10);
    EXPECT_EQ(said.count(), 1);
    // Once the log reads again, a new failure is said.
    failing = false;
    // A successful read ends the run of failures, so the next failure is said again.
    rows.show(0, 10);
    EXPECT_EQ(no(0), "1");
    failing = true;
    rows.show(3000, 10);
    EXPECT_EQ(said.count(), 2);
}

TEST_F(LogGridTest, KeysWheelAndClicksMoveAlongTheLog)
{
    // Appended before the grid is shown; showGrid's settle lets it follow them.
    appendRecords(100);
    showGrid();
    const int s = view().rowsInSight();
    ASSERT_GE(s, 3);
    view().setFocus();
    // Traced for sight s: after End, Up moves to 98 while the rows stay put. PageDown from 0 makes
    // record s current and moves the first in sight to 1, so record s is the last row wholly in
    // sight.
    const struct {
        Qt::Key key;
        int current;
        int first;
    } steps[] = {
        {Qt::Key_Up, 98, 100 - s},
        {Qt::Key_Home, 0, 0},
        {Qt::Key_Up, 0, 0},
        {Qt::Key_PageDown, s, 1},
        {Qt::Key_Down, s + 1, 2},
        {Qt::Key_Up, s, 2},
        {Qt::Key_PageUp, 0, 0},
        {Qt::Key_End, 99, 100 - s},
        {Qt::Key_Down, 99, 100 - s},
    };
    for (const auto &step : steps) {
        QTest::keyClick(&view(), step.key);
        EXPECT_EQ(grid.currentRecord(), step.current) << step.key;
        EXPECT_EQ(grid.firstRecordInSight(), step.first) << step.key;
        // Records count from 0, while the No column counts from 1.
        EXPECT_EQ(cell(selectedRow(), LogGridRows::No), QString::number(step.current + 1)) << step.key;
    }

    // Tab and Shift+Tab leave the grid for the next control rather than walk its cells.
    QWidget bench;
    auto *before = new QLineEdit(&bench);
    grid.setParent(&bench);
    auto *after = new QLineEdit(&bench);
    bench.show();
    bench.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bench));
    for (const auto &[key, next] : {std::pair{Qt::Key_Tab, after}, std::pair{Qt::Key_Backtab, before}}) {
        view().setFocus();
        QTest::keyClick(&view(), key);
        EXPECT_EQ(QApplication::focusWidget(), next) << key;
    }
    // The grid is taken out of the bench again and shown on its own before bench and its line
    // edits are destroyed.
    grid.setParent(nullptr);
    showGrid();

    // The wheel turns the log's bar, not the current record.
    grid.setCurrentRecord(10);
    // An angle delta of -120 is one notch of a wheel turned down.
    QWheelEvent down({10, 10}, view().viewport()->mapToGlobal(QPoint(10, 10)), {}, {0, -120}, Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view().viewport(), &down);
    // One notch moves the first record in sight by the application's wheel scroll lines.
    EXPECT_EQ(grid.firstRecordInSight(), 10 + QApplication::wheelScrollLines());
    EXPECT_EQ(grid.currentRecord(), 10);

    // A click selects its row; a row only partly in sight is brought wholly into it.
    const QModelIndex third = rows().index(2, LogGridRows::Value);
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, view().visualRect(third).center());
    EXPECT_EQ(grid.currentRecord(), grid.firstRecordInSight() + 2);
    EXPECT_EQ(selectedRow(), 2);
    // A Ctrl+click on the selected row leaves it selected instead of clearing the only selection.
    QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::ControlModifier, view().visualRect(third).center());
    EXPECT_EQ(selectedRow(), 2);
    const std::int64_t first = grid.firstRecordInSight();
    // One row beyond sight is held for the record cut by the lower edge.
    ASSERT_EQ(rows().rowCount(), s + 1);
    // Bringing the cut row wholly into view moves the grid by one record, not the view's own bar.
    view().scrollTo(rows().index(s, 0));
    EXPECT_EQ(grid.firstRecordInSight(), first + 1);
    // The grid moved its rows; the view itself still shows them from its first.
    EXPECT_EQ(view().verticalScrollBar()->value(), 0);
}

TEST_F(LogGridTest, ReadableByScreenReaders)
{
    appendRecords(5);
    showGrid();
    // The object name and accessible name are fixed strings that tests and screen readers look up.
    EXPECT_EQ(grid.objectName(), "DBGrid1");
    EXPECT_EQ(grid.accessibleName(), "Reading log");
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&view());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(table->text(QAccessible::Name), "Reading log");
    QAccessibleTableInterface *cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    // With five records all in sight, the accessible table has as many rows as the log.
    EXPECT_EQ(cells->rowCount(), 5);
    EXPECT_EQ(cells->columnDescription(LogGridRows::Unit), "Unit");
    EXPECT_EQ(cells->cellAt(4, LogGridRows::No)->text(QAccessible::Name), "5");
    EXPECT_EQ(cells->cellAt(4, LogGridRows::Unit)->text(QAccessible::Name), "V");
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(grid.logScrollBar());
    ASSERT_NE(bar, nullptr);
    // The log's bar must carry a name of its own for screen readers.
    EXPECT_FALSE(bar->text(QAccessible::Name).isEmpty());
}

// The view holds only the rows in sight; what a screen reader is told still spans the whole log.
TEST_F(LogGridTest, ScreenReadersFollowTheKeysThroughTheWholeLog)
{
    appendRecords(1000);
    showGrid();
    // Both the grid and its view report the whole log's size, not the rows held.
    EXPECT_EQ(grid.accessibleDescription(), "1000 records");
    EXPECT_EQ(view().accessibleDescription(), "1000 records");
    QAccessibleTableInterface *cells = QAccessible::queryAccessibleInterface(&view())->tableInterface();
    ASSERT_NE(cells, nullptr);
    // The accessible table has fewer rows than the log, so the record's place must come from the
    // row header and row description.
    ASSERT_LT(cells->rowCount(), 1000);
    // The row header of the current row: its record's place in the log.
    const auto currentHeader = [&] {
        // An empty string stands for a row that has no row header.
        const QList<QAccessibleInterface *> headers = cells->cellAt(selectedRow(), 0)->tableCellInterface()->rowHeaderCells();
        return headers.isEmpty() ? QString() : headers.first()->text(QAccessible::Name);
    };
    // Traced: PageUp from record 1000 lands on 1000 - page, and PageDown from 2 lands on 2 + page.
    const int page = view().rowsInSight();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString record;
    } steps[] = {
        {Qt::Key_End, Qt::ControlModifier, "1000"},
        {Qt::Key_PageUp, {}, QString::number(1000 - page)},
        {Qt::Key_Home, Qt::ControlModifier, "1"},
        {Qt::Key_Down, {}, "2"},
        {Qt::Key_PageDown, {}, QString::number(2 + page)},
    };
    for (const auto &step : steps) {
        QTest::keyClick(&view(), step.key, step.modifiers);
        EXPECT_EQ(currentHeader(), step.record) << step.key;
        EXPECT_EQ(cells->rowDescription(selectedRow()), step.record) << step.key;
    }
    // After following an appended record, the description counts it, with no other call needed.
    ASSERT_TRUE(table.append(record(1001, "1.234")).ok());
    settle();
    EXPECT_EQ(grid.accessibleDescription(), "1001 records");
}

} // namespace
} // namespace kx::log::testing
