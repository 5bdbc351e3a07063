// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/trend_chart.h"
#include "tests/support/paint_counter.h"

#include <QAction>
#include <QApplication>
#include <QAreaSeries>
#include <QLineSeries>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using kx::log::TrendChart;

// Takes the chart's messages into lists so the tests can check their texts instead of seeing
// boxes.
struct RecordedMessages : kx::log::ChartMessages {
    void information(const QString &text) override { informations.append(text); }
    void error(const QString &text) override { errors.append(text); }
    QStringList informations;
    QStringList errors;
};

// The chart inside a window of the size the main window has, placed below its other controls.
struct TrendChartTest : testing::Test {
    TrendChartTest()
    {
        // 720 by 520 is the main window's size; the chart is placed at 10,100, 600 by 300.
        window.resize(720, 520);
        chart = new TrendChart(&window);
        chart->setGeometry(10, 100, 600, 300);
        chart->setMessages(&messages);
        // The value axis is set to ±40000 before any point arrives.
        chart->setChartLeftAxis(-40000, 40000);
        window.show();
        // Waits so the first drawing is done before a test begins.
        settle();
    }

    // Long enough for the chart to draw what was added.
    static void settle() { QTest::qWait(TrendChart::kDataRefreshMilliseconds + 50); }

    // The chart step of the reading update sequence.
    void feed(int readings, double value)
    {
        // Same order as the program's reading update: Series1Add, then the live jump with the page
        // count as caption, then Series2Add; settle lets the chart draw the new points.
        for (int i = 0; i < readings; ++i) {
            chart->Series1Add(value);
            if (chart->chartLive()) {
                chart->setChartPage(chart->chartPageCount());
                chart->setBt10Caption(QString::number(chart->chartPageCount()));
            }
            chart->Series2Add(value);
        }
        settle();
    }

    template <typename T> T *child(const char *name) const
    {
        // Qt's findChild searches the chart's whole subtree by object name and returns null when
        // nothing matches.
        return chart->findChild<T *>(QString::fromLatin1(name));
    }

    QAction *menuItem(const char *text) const
    {
        // Matches the action text exactly and returns null when the Graphic menu has no such item.
        for (QAction *action : chart->graphicMenu()->actions())
            if (action->text() == QLatin1String(text))
                return action;
        return nullptr;
    }

    QValueAxis *axis(Qt::Orientation orientation) const
    {
        auto *view = chart->findChild<QChartView *>();
        // The first axis of the orientation, cast to a value axis; null if it is of another type.
        return qobject_cast<QValueAxis *>(view->chart()->axes(orientation).first());
    }

    // Drags a rectangle over the middle half of the plot's width, as a user zooms.
    void dragZoom()
    {
        auto *view = chart->findChild<QChartView *>();
        const QRectF plot = view->chart()->plotArea();
        QWidget *surface = view->viewport();
        // The rectangle runs from a quarter to three quarters of the plot's width and 5 pixels
        // inside its top and bottom, mapped from scene into viewport coordinates, where the mouse
        // events go.
        const QPoint from = view->mapFromScene(plot.topLeft() + QPointF(plot.width() / 4, 5));
        const QPoint to = view->mapFromScene(plot.bottomRight() - QPointF(plot.width() / 4, 5));
        QTest::mousePress(surface, Qt::LeftButton, {}, from);
        QTest::mouseMove(surface, to);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
        settle();
    }

    RecordedMessages messages;  // outlives the chart, which reports to it
    QWidget window;
    // Owned by window, which deletes it before messages, declared earlier, is destroyed.
    TrendChart *chart = nullptr;
};

// Counts the pixels of exactly this colour over the first rows rows, or over the whole image when
// rows is negative.
int pixelsOf(const QImage &image, const QColor &colour, int rows = -1)
{
    int count = 0;
    for (int y = 0; y < (rows < 0 ? image.height() : rows); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

// The area's fill and the line's pen as the picture is expected to show them.
const QColor kAreaFill(255, 255, 128);
const QColor kLinePen(128, 255, 0);

TEST_F(TrendChartTest, ToolbarAndMenuDriveTheSameNavigation)
{
    std::vector<bool> liveChanges;
    // Records each live state the chart announces.
    QObject::connect(chart, &TrendChart::chartLiveChanged,
                     [&liveChanges](bool live) { liveChanges.push_back(live); });
    feed(250, 1000);
    // 250 readings plus the sample point make three pages, live on page 3.
    ASSERT_EQ(child<QToolButton>("Bt10")->text(), "3");

    struct Step {
        const char *button;  // clicked on the toolbar, or else
        const char *item;    // chosen in the "Graphic" menu
        const char *page;
        bool first, previous, next, last;
    };
    // Toolbar and menu steps are mixed, so each step checks that one path follows what the other
    // did; Next on page 3 turns off Next and Last.
    const std::vector<Step> steps{
        {"BtFirst", nullptr, "1", false, false, true, true},
        {nullptr, "Previous", "1", false, false, true, true},
        {nullptr, "Next", "2", true, true, true, true},
        {"BtNext", nullptr, "3", true, true, true, true},
        {nullptr, "Next", "3", true, true, false, false},
        {"BTPrevious", nullptr, "2", true, true, true, true},
        {nullptr, "Last", "3", true, true, false, false},
    };
    for (const Step &step : steps) {
        if (step.button)
            child<QToolButton>(step.button)->click();
        else
            menuItem(step.item)->trigger();
        SCOPED_TRACE(step.button ? step.button : step.item);
        EXPECT_EQ(child<QToolButton>("Bt10")->text(), step.page);
        EXPECT_EQ(child<QToolButton>("BtFirst")->isEnabled(), step.first);
        EXPECT_EQ(child<QToolButton>("BTPrevious")->isEnabled(), step.previous);
        EXPECT_EQ(child<QToolButton>("BtNext")->isEnabled(), step.next);
        EXPECT_EQ(child<QToolButton>("BTlast")->isEnabled(), step.last);
    }
    // The signal comes once per step, seven times here, even when live does not change; only Last
    // reports true.
    EXPECT_EQ(liveChanges, (std::vector<bool>{false, false, false, false, false, false, true}));
}

TEST_F(TrendChartTest, NewPointsOnThePageDrawnAreAppendedAndPointsOffItDrawNothing)
{
    feed(250, 1000);
    auto *view = chart->findChild<QChartView *>();
    // The first series is the area series the chart starts with.
    auto *area = qobject_cast<QAreaSeries *>(view->chart()->series().first());
    ASSERT_TRUE(area);
    int replaced = 0;
    int added = 0;
    // A replace would mean the drawn page was handed over whole; additions are single appended
    // points.
    QObject::connect(area->upperSeries(), &QXYSeries::pointsReplaced, [&replaced] { ++replaced; });
    QObject::connect(area->upperSeries(), &QXYSeries::pointAdded, [&added] { ++added; });
    // Ten readings land at x 251 to 260, still on page 3, so each is appended.
    feed(10, 2000);
    EXPECT_EQ(replaced, 0) << "the page drawn is not handed over again";
    EXPECT_EQ(added, 10);

    // Not live, on page 1: readings that land on page 3 draw nothing until the chart shows them.
    child<QToolButton>("BtFirst")->click();
    settle();
    // A picture of page 1 taken before readings it does not show arrive.
    const QImage firstPage = chart->picture();
    // Counts the chart view's viewport paints from here on.
    kx::test::PaintCounter paints({view->viewport()});
    // x 261 to 290 fall on page 3, so the viewport does not paint and the picture stays the same.
    feed(30, 3000);
    EXPECT_EQ(paints.total(), 0);
    EXPECT_EQ(chart->picture(), firstPage);
    child<QToolButton>("BTlast")->click();
    settle();
    // Showing page 3 paints the points held back.
    EXPECT_GT(paints.total(), 0);
}

TEST_F(TrendChartTest, FillCheckBoxAndMenuItemAgreeAndPickTheSeries)
{
    // Readings at 20000, half-way up the ±40000 axis, give an area large enough to count.
    feed(50, 20000);
    QCheckBox *fill = child<QCheckBox>("BtFill");
    QAction *item = menuItem("Fill");
    const QImage area = chart->picture();
    EXPECT_GT(pixelsOf(area, kAreaFill), 1000);
    EXPECT_EQ(pixelsOf(area, kLinePen), 0);

    // Clicking the check box clears it, the menu item follows, and the picture switches to the
    // line.
    fill->click();
    EXPECT_FALSE(item->isChecked());
    const QImage line = chart->picture();
    EXPECT_EQ(pixelsOf(line, kAreaFill), 0);
    EXPECT_GT(pixelsOf(line, kLinePen), 100);

    // Triggering the menu item checks both.
    item->trigger();
    EXPECT_TRUE(fill->isChecked());
    EXPECT_TRUE(item->isChecked());
    // Toggling back and forth shows exactly the same pictures as before.
    EXPECT_EQ(chart->picture(), area) << "switching back shows the same points as an area";
    item->trigger();
    EXPECT_FALSE(fill->isChecked());
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(chart->picture(), line);
}

TEST_F(TrendChartTest, ResetLeavesOnlyTheSamplePointAndTheCaption)
{
    // 250 readings, then page 2 of 3 (not live), then BtNew resets the chart.
    feed(250, 20000);
    child<QToolButton>("BtFirst")->click();
    child<QToolButton>("BtNext")->click();
    child<QToolButton>("BtNew")->click();
    settle();
    // The caption keeps 2 and the page stays 2 even though only one page exists.
    EXPECT_EQ(child<QToolButton>("Bt10")->text(), "2");
    EXPECT_EQ(chart->chartPageCount(), 1);
    EXPECT_EQ(pixelsOf(chart->picture(), kAreaFill), 0) << "page 2 of a reset chart is empty";
    // BtFirst goes back to page 1, where the next reading sits at x = 1.
    child<QToolButton>("BtFirst")->click();
    feed(1, 20000);
    EXPECT_GT(pixelsOf(chart->picture(), kAreaFill), 100) << "x = 1 is drawn on page 1";
}

TEST_F(TrendChartTest, PointsPerPageField)
{
    feed(250, 1000);
    QLineEdit *field = child<QLineEdit>("Maxrecord");
    // selectAll so the typed text replaces the 100.
    field->selectAll();
    // The x is not taken, so the field holds 0 and every point goes on one page.
    QTest::keyClicks(field, "x0");
    EXPECT_EQ(field->text(), "0");
    EXPECT_EQ(chart->chartPageCount(), 1);
    EXPECT_EQ(child<QToolButton>("Bt10")->text(), "3") << "the page counter keeps its text";
    EXPECT_TRUE(messages.errors.isEmpty());

    // The emptied field is reported as invalid and the chart stays on a single page.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(messages.errors, QStringList{"'' is not a valid integer value"});
    EXPECT_EQ(chart->chartPageCount(), 1) << "the points per page keep their value";
    // Typing gives "5" then "50": 251 points at 50 per page make six pages.
    QTest::keyClicks(field, "50");
    EXPECT_EQ(chart->chartPageCount(), 6);
}

// What is on screen after the pages change size is what the chart draws afresh: no label of the
// old bottom axis is left behind.
TEST_F(TrendChartTest, NewPointsPerPageLeaveNothingOfTheOldAxisOnScreen)
{
    // Three readings after each change make the chart draw the new axis.
    feed(250, 1000);
    QLineEdit *field = child<QLineEdit>("Maxrecord");
    auto *view = chart->findChild<QChartView *>();
    // The strip of the bottom axis's labels, below the toolbar drawn over the chart.
    const auto strip = [&] {
        const QRectF plot = view->chart()->plotArea();
        // From 20 pixels left of the plot to 20 right of it, one line of text high, just below the
        // plot.
        return QRect(int(plot.left()) - 20, int(plot.bottom()) + 2, int(plot.width()) + 40, view->fontMetrics().height());
    };
    const auto onScreen = [&] {
        // What the screen actually shows, taken from the window and cut to the strip.
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
        return shown.copy(strip().translated(view->mapTo(&window, QPoint()))).convertToFormat(QImage::Format_RGB32);
    };
    // Page sizes from tiny to larger than the point count, each replacing the last.
    for (const char *points : {"2", "3", "7", "1", "1000"}) {
        field->setText(QString::fromLatin1(points));
        feed(3, 20000);
        // The screen must match a fresh render of the view over the same strip.
        EXPECT_EQ(onScreen(), view->grab(strip()).toImage().convertToFormat(QImage::Format_RGB32)) << points;
    }
}

TEST_F(TrendChartTest, EnlargeOverTheWindowAndRestore)
{
    // Created after the chart, so it sits above it until the chart is raised.
    QWidget gauge(&window);  // another control of the window, placed later than the chart
    gauge.setGeometry(400, 40, 100, 50);
    gauge.show();
    QLineEdit field(&window);  // one that takes the focus, and one the enlarged chart leaves in sight
    field.setGeometry(20, 40, 60, 20);
    QLineEdit above(&window);
    above.setGeometry(20, 2, 60, 20);
    for (QLineEdit *edit : {&field, &above})
        edit->show();
    field.setFocus();
    QToolButton *enlarge = child<QToolButton>("TbFd");
    QToolButton *restore = child<QToolButton>("TbSx");
    enlarge->click();
    // The enlarged chart covers the window from 2,28, with its right edge at x 709.
    EXPECT_EQ(chart->geometry(), QRect(2, 28, 708, 435));
    // 450,60 lies inside the gauge, so the widget found there must belong to the chart.
    EXPECT_TRUE(chart->isAncestorOf(window.childAt(450, 60))) << "the chart lies above the others";
    EXPECT_FALSE(enlarge->isVisible());
    EXPECT_TRUE(restore->isVisible());
    // Tab never lands on what the chart hides.
    EXPECT_EQ(field.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(above.focusPolicy(), Qt::StrongFocus);
    // Focus leaves the hidden field for the restore button.
    EXPECT_EQ(QApplication::focusWidget(), restore);
    restore->click();
    // Restoring brings back the original geometry and the hidden control's focus policy.
    EXPECT_EQ(chart->geometry(), QRect(10, 100, 600, 300));
    EXPECT_TRUE(enlarge->isVisible());
    EXPECT_FALSE(restore->isVisible());
    EXPECT_EQ(field.focusPolicy(), Qt::StrongFocus);
}

TEST_F(TrendChartTest, DraggedZoomHoldsUntilThePageChanges)
{
    feed(250, 1000);
    // Page 3 of 100-point pages starts at x 200.
    ASSERT_EQ(axis(Qt::Horizontal)->min(), 200);
    dragZoom();
    const double zoomedMin = axis(Qt::Horizontal)->min();
    const double zoomedMax = axis(Qt::Horizontal)->max();
    // The middle half of 200 to 299 is about 225 to 275.
    EXPECT_NEAR(zoomedMin, 225, 2);
    EXPECT_NEAR(zoomedMax, 275, 2);
    // The drag also narrows the value axis.
    EXPECT_LT(axis(Qt::Vertical)->max(), 40000);

    feed(10, 2000);
    EXPECT_EQ(axis(Qt::Horizontal)->min(), zoomedMin) << "new points on the same page keep the zoom";
    EXPECT_EQ(axis(Qt::Horizontal)->max(), zoomedMax);
    // Changing page drops the zoom: page 1 shows 0 to 99 and the value axis returns to ±40000.
    child<QToolButton>("BtFirst")->click();
    settle();
    EXPECT_EQ(axis(Qt::Horizontal)->min(), 0);
    EXPECT_EQ(axis(Qt::Horizontal)->max(), 99);
    EXPECT_EQ(axis(Qt::Vertical)->min(), -40000) << "the value axis is the program's again";
    EXPECT_EQ(axis(Qt::Vertical)->max(), 40000);
}

TEST_F(TrendChartTest, DraggedZoomOfAllPointsOnOnePageHoldsUntilNavigation)
{
    // 0 per page makes one page holding everything, its axis ending at the last x.
    child<QLineEdit>("Maxrecord")->setText("0");
    feed(250, 1000);
    // The sample point and 250 readings end at x = 250.
    ASSERT_EQ(axis(Qt::Horizontal)->max(), 250);
    feed(10, 1000);
    EXPECT_EQ(axis(Qt::Horizontal)->max(), 260) << "unzoomed, the page grows with its points";
    dragZoom();
    const double zoomedMax = axis(Qt::Horizontal)->max();
    ASSERT_LT(zoomedMax, 250);

    feed(10, 2000);
    EXPECT_EQ(axis(Qt::Horizontal)->max(), zoomedMax) << "new points keep the zoom";
    // Last counts as navigation and drops the zoom, so the page then spans x 0 to 270.
    child<QToolButton>("BTlast")->click();
    settle();
    EXPECT_EQ(axis(Qt::Horizontal)->min(), 0);
    EXPECT_EQ(axis(Qt::Horizontal)->max(), 270);
    EXPECT_EQ(axis(Qt::Vertical)->max(), 40000);
    feed(10, 1000);
    EXPECT_EQ(axis(Qt::Horizontal)->max(), 280) << "and the page grows again";
}

struct TrendChartPictureTest : TrendChartTest {
    // Saving writes into the current directory, so each test runs in its own temporary one; the
    // destructor moves to the root before the directory is removed.
    TrendChartPictureTest() { QDir::setCurrent(dir.path()); }
    ~TrendChartPictureTest() override { QDir::setCurrent(QDir::rootPath()); }
    QTemporaryDir dir;
};

TEST_F(TrendChartPictureTest, SaveWritesThePictureThenTellsWhere)
{
    feed(50, 20000);
    // A stale file at the picture's path, which the save must overwrite.
    const QString path = QDir(dir.path()).absoluteFilePath("databmp.bmp");
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();

    menuItem("Save")->trigger();
    EXPECT_TRUE(messages.errors.isEmpty());
    // The information names the absolute path written.
    EXPECT_EQ(messages.informations, QStringList{"graphic has saved on " + path});
    const QImage written(path, "BMP");
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), chart->size());
    // The saved bitmap matches the chart's own picture pixel for pixel once both are RGB32.
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), chart->picture());
}

TEST_F(TrendChartPictureTest, SaveThatCannotWriteSaysSo)
{
    const QString path = QDir(dir.path()).absoluteFilePath("databmp.bmp");
    const QString victim = QDir(dir.path()).absoluteFilePath("notes.txt");
    // Each case puts something other than a plain file at the picture's path, then saves.
    const struct {
        const char *name;
        std::function<bool()> put;
        QString reason;
    } cases[] = {
        // A directory in the file's place cannot be replaced by a file, even by root.
        {"a directory", [&] { return QDir(dir.path()).mkdir("databmp.bmp"); }, {}},
        // A link put in the picture's place would have another file overwritten.
        {"a link to another file", [&] { return QFile::link(victim, path); }, "it is a symbolic link"},
    };
    for (const auto &c : cases) {
        QFile notes(victim);
        // notes.txt is written with "mine" afresh for each case and must still hold that after
        // saving.
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly) && notes.write("mine") == 4);
        notes.close();
        // put() makes the directory or the link; an empty reason accepts any wording after the
        // path.
        ASSERT_TRUE(c.put()) << c.name;
        messages.errors.clear();
        // The toolbar's save button takes the same path as the menu item.
        child<QToolButton>("BtSave")->click();
        EXPECT_TRUE(messages.informations.isEmpty()) << c.name;
        ASSERT_EQ(messages.errors.size(), 1) << c.name;
        const QString said = "graphic could not be saved on " + path + ": ";
        EXPECT_TRUE(messages.errors[0].startsWith(said + c.reason)) << messages.errors[0].toStdString();
        EXPECT_TRUE(notes.open(QIODevice::ReadOnly));
        EXPECT_EQ(notes.readAll(), "mine") << c.name;
        notes.close();
        // Removes whichever of the two was made, so the next case starts with the path free.
        QDir(dir.path()).rmdir("databmp.bmp");
        QFile::remove(path);
    }
}

TEST_F(TrendChartTest, MillionPointPageStillShowsASingleSpike)
{
    // Clearing Fill draws the line, whose pen colour is counted.
    child<QCheckBox>("BtFill")->click();
    // 0 per page puts all million points on one page.
    child<QLineEdit>("Maxrecord")->setText("0");
    const auto drawn = [this](bool spike) {
        // Each run starts from a reset chart.
        chart->BtNewClick();
        for (int i = 0; i < 1'000'000; ++i) {
            // -1000 sits just below the middle of the ±40000 axis, and the spike at 40000 reaches
            // the axis top.
            const double value = spike && i == 654'321 ? 40000 : -1000;
            chart->Series1Add(value);
            chart->Series2Add(value);
        }
        settle();
        const QImage picture = chart->picture();
        // The readings run along the middle; only the spike reaches the upper third.
        return std::pair(pixelsOf(picture, kLinePen), pixelsOf(picture, kLinePen, picture.height() / 3));
    };
    const auto [flat, flatHigh] = drawn(false);
    EXPECT_GT(flat, 300);
    EXPECT_EQ(flatHigh, 0);
    const auto [spiked, spikedHigh] = drawn(true);
    EXPECT_GT(spikedHigh, 30) << "the spike rises to the top";
    // The spike's line adds pixels beyond those in the top third as it rises from the flat line
    // and falls back to it.
    EXPECT_GT(spiked, flat + spikedHigh);
}

} // namespace
