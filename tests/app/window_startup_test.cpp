// SPDX-License-Identifier: GPL-3.0-or-later
// The window as the user first sees it, in the build being tested, and its start without a log.

#include "display/analog_gauge.h"
#include "display/limit_panel.h"
#include "link/serial_port_driver.h"
#include "log/trend_chart.h"
#include "app/window_controls.h"
#include "tests/support/shown.h"
#include "window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QKeySequence>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

namespace kx::app::testing {
namespace {

// The values the window is expected to start with in the build under test: its title, the meter's
// full scale, the texts of the two limit fields, and the value-axis span the chart keeps when
// start-up never sets it from the log.
struct BuildFacts {
    const char *title;
    int fullScale;
    const char *setmax;
    const char *setmin;
    double layoutAxis;
};

#if defined(KX52B_BUILD_40K)
// In the 40K build the limit fields read the full scale itself, and the fallback axis runs 1000
// past it.
constexpr BuildFacts kBuild{"rv410/450 Interface Program _Ver: 0.01", 40000, "40000", "-40000", 41000};
#else
// Here the limit fields read 6000 although the full scale is 4000, so the fields and the limit
// panel (±4002) start out with different values.
constexpr BuildFacts kBuild{"rv210/230 Interface Program _Ver: 2.01", 4000, "6000", "-6000", 4100};
#endif

using WindowStartup = WindowFixture;

TEST_F(WindowStartup, OpensWithTheProfileOfItsBuild)
{
    // open() hands back the window under test, and the controls below are looked up by the object
    // names they carry.
    TFCOMM &w = open();
    EXPECT_EQ(w.windowTitle(), QString::fromLatin1(kBuild.title));
    // The central widget takes exactly the layout's visible client size, and with minimum equal to
    // maximum the user cannot resize it afterwards.
    EXPECT_EQ(w.centralWidget()->size(), buildWindowLayout().visibleClient);
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "the size is fixed";

    // The serial link starts closed, set to COM1 at 2400 baud, in either build.
    EXPECT_FALSE(w.COMM2().IsConnected());
    EXPECT_EQ(w.COMM2().ComPort(), link::TComPortNumber::pnCOM1);
    EXPECT_EQ(w.COMM2().ComPortSpeed(), link::TComPortBaudRate::br2400);

    EXPECT_EQ(child<QLineEdit>("Setmax")->text(), QString::fromLatin1(kBuild.setmax));
    EXPECT_EQ(child<QLineEdit>("SetMin")->text(), QString::fromLatin1(kBuild.setmin));
    EXPECT_FALSE(child<QCheckBox>("SetMaxB")->isChecked());
    const auto *limits = child<display::LimitPanel>("Panel3");
    // The panel's limits sit 2 past full scale: 4002 and -4002 in the default build, 40002 and
    // -40002 in the 40K one.
    EXPECT_EQ(limits->MaxLimit(), float(kBuild.fullScale + 2));
    EXPECT_EQ(limits->MinLimit(), float(-(kBuild.fullScale + 2)));

    // The needle stands at the top of the arc, 4 pixels below it.
    const auto *gauge = child<display::AnalogGauge>("KD");
    EXPECT_EQ(gauge->NeedleTip().y, 34);
    // The gauge has already rendered its face by the time the window opens.
    EXPECT_FALSE(gauge->surface().isNull());

    const auto *chart = child<log::TrendChart>("Chtshow");
    // With the log table opened, the chart's value axis is exactly ± full scale; the test without
    // a table expects the fallback span instead.
    EXPECT_EQ(chart->valueAxisMinimum(), -kBuild.fullScale);
    EXPECT_EQ(chart->valueAxisMaximum(), kBuild.fullScale);

    // Before any connection, CONokN is the one shown and CONok is not.
    EXPECT_TRUE(kx::test::isShown(child("CONokN")));
    EXPECT_FALSE(kx::test::isShown(child("CONok")));
    EXPECT_FALSE(child("oltext")->isVisible());
    // A normal start raises no error box.
    EXPECT_TRUE(boxes.errors.isEmpty());
}

TEST_F(WindowStartup, ControlsSitWhereTheResizeRulePutsThem)
{
    open();
#if defined(KX52B_BUILD_40K)
    // Each QRect is x, y, width, height, so in this build the chart's right edge is at x 708 and
    // the grid's bottom at y 461.
    const QRect grid{3, 254, 334, 208}, chart{338, 177, 371, 285}, gauge{339, 31, 371, 143};
    const int exitLeft = 640;
#else
    const QRect grid{3, 254, 284, 152}, chart{288, 173, 322, 233}, gauge{290, 31, 319, 139};
    const int exitLeft = 542;
    // KD2 is checked only in the default build.
    EXPECT_EQ(child("KD2")->geometry(), QRect(294, 39, 317, 133));
#endif
    EXPECT_EQ(child("DBGrid1")->geometry(), grid);
    EXPECT_EQ(child("Chtshow")->geometry(), chart);
    EXPECT_EQ(child("KD")->geometry(), gauge);
    EXPECT_EQ(child("BtExit")->x(), exitLeft);
    // The connect button sits 110 pixels left of Exit in both builds: at 432 in the default build
    // and 530 in the 40K one.
    EXPECT_EQ(child("BTCon")->x(), exitLeft - 110);
    // Anchored by its middle, "COM Connect" ends up about 3 pixels from the top.
    EXPECT_NEAR(child("COMCon")->y(), 3, 1);
}

TEST_F(WindowStartup, EveryPlaceOfTheLayoutHasItsControl)
{
    open();
    // placeControls returns the layout's names that no control under the client carries, so an
    // empty list means every place found its control.
    EXPECT_EQ(placeControls(window->centralWidget(), buildWindowLayout()), QStringList());
}

// placeControls on a bare client, without the window.
TEST(PlaceControls, SaysWhichNamesOfTheLayoutNoControlCarries)
{
    const ControlPlace places[] = {{"Setmax", {10, 20, 30, 40}}, {"USBCon", {50, 60, 70, 80}}, {"Memo1", {1, 2, 3, 4}}};
    WindowLayout layout = buildWindowLayout();
    // With the design and visible client the same size, the places are applied without scaling,
    // which is why Setmax must land exactly on its rectangle.
    layout.designClient = layout.visibleClient;
    // The layout is pointed at the local array, which outlives both calls below.
    layout.places = places;
    QWidget client;
    auto *setmax = new QWidget(&client);
    setmax->setObjectName(QStringLiteral("Setmax"));
    (new QWidget(&client))->setObjectName(QStringLiteral("USBcon"));
    // Names must match in case: the control named "USBcon" does not carry "USBCon", so that place
    // is reported along with Memo1, in the layout's order.
    EXPECT_EQ(placeControls(&client, layout), (QStringList{"USBCon", "Memo1"}));
    // A place that does match still gets its geometry.
    EXPECT_EQ(setmax->geometry(), QRect(10, 20, 30, 40));
}

TEST_F(WindowStartup, MenuBarHoldsItsItemsInOrderEachOpenedWithAltAndALetter)
{
    open();
    QStringList titles;
    QStringList keys;
    // Separators have empty text, so they come out as empty titles and empty keys.
    for (QAction *item : window->menuBar()->actions()) {
        // Removing the ampersand gives the visible title, and the mnemonic taken from the same
        // text gives Alt plus the letter after the ampersand.
        titles << QString(item->text()).remove(u'&');
        keys << QKeySequence::mnemonic(item->text()).toString();
    }
    EXPECT_EQ(titles, (QStringList{"ComSetup", "Connect", "", "Graphic", "Record", "", "Exit"}));
    EXPECT_EQ(keys, (QStringList{"Alt+C", "Alt+N", "", "Alt+G", "Alt+R", "", "Alt+E"}));
}

TEST_F(WindowStartup, TheProfileFlagsAreHiddenAndFixedByTheBuild)
{
    open();
    // The same expectations hold in both builds: IFRV210 checked and hidden, IFKX52B unchecked.
    const auto *rv210 = child<QCheckBox>("IFRV210");
    // Stops here rather than dereference a missing box.
    ASSERT_NE(rv210, nullptr);
    EXPECT_TRUE(rv210->isChecked());
    EXPECT_FALSE(rv210->isVisible());
    EXPECT_FALSE(child<QCheckBox>("IFKX52B")->isChecked());
}

TEST_F(WindowStartup, EveryVisibleControlHasAnAccessibleName)
{
    open();
    QStringList unnamed;
    for (QWidget *control : window->centralWidget()->findChildren<QWidget *>()) {
        // Buttons of every kind, check boxes included, plus line edits and progress bars count as
        // controls a user reaches.
        const bool interactive = qobject_cast<QAbstractButton *>(control) || qobject_cast<QLineEdit *>(control)
                                 || qobject_cast<QProgressBar *>(control);
        // Controls of the program's own have names; unnamed ones are the toolkit's inner parts.
        if (interactive && control->isVisibleTo(window.get()) && control->accessibleName().isEmpty()
            && !control->objectName().isEmpty() && !control->objectName().startsWith("qt_"))
            unnamed << control->objectName() + " (" + control->metaObject()->className() + ")";
    }
    // The failure message lists each offender by name and class.
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(", ").toStdString();
}

TEST_F(WindowStartup, WithoutItsLogTableItOpensButDecodesNothing)
{
    // A folder where the table file should be: the table cannot be opened.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Kx52bdb.db"));
    // Start-up still completes and returns a window when the table cannot be opened.
    TFCOMM &w = open();
    // Exactly one error box is shown for the failed table.
    EXPECT_EQ(boxes.errors.size(), 1);
    // The build's title is not set, so the window keeps an empty title or the application's name.
    EXPECT_TRUE(w.windowTitle().isEmpty() || w.windowTitle() == QCoreApplication::applicationName());
    const auto *chart = child<log::TrendChart>("Chtshow");
    // The value axis keeps the layout's span instead of ± full scale: ±4100 in the default build,
    // ±41000 in the 40K one.
    EXPECT_EQ(chart->valueAxisMaximum(), kBuild.layoutAxis);
    EXPECT_EQ(chart->valueAxisMinimum(), -kBuild.layoutAxis);
    EXPECT_TRUE(w.isVisible());
}

// With Linux's fonts the log toolbar's captions fit their boxes at the layout's sizes: "Repeat"
// whole, and "Sampling Interval" before its field with "'S" after it.
TEST_F(WindowStartup, ToolbarCaptionsFitBesideTheirField)
{
    open();
    // Left edge of the caption as the style places it, after the check indicator, in the box's own
    // coordinates.
    const auto textLeft = [](QCheckBox *box) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).left();
    };
    // Where the ink of a caption's first characters ends, in its box.
    const auto inkRight = [&](QCheckBox *box, const QString &text) {
        // The bounding rectangle's right edge is where the ink of the given text stops, measured
        // from the caption's left.
        return textLeft(box) + box->fontMetrics().boundingRect(text).right();
    };
    auto *repeat = child<QCheckBox>("RepeatSet");
    EXPECT_LT(inkRight(repeat, repeat->text()), repeat->width());

    auto *sampling = child<QCheckBox>("RecordSI");
    // The field's rectangle is moved into the check box's coordinates so it can be compared with
    // caption positions.
    const QRect field = child("RecordSITime")->geometry().translated(-sampling->pos());
    const QString caption = sampling->text();
    // section(' ', 0, 1) takes the caption's first two words.
    EXPECT_LT(inkRight(sampling, caption.section(u' ', 0, 1)), field.left()) << "behind the field";
    // The text up to and including the last space: its advance is where the last word starts, and
    // that must lie beyond the field's right edge.
    EXPECT_GT(textLeft(sampling) + sampling->fontMetrics().horizontalAdvance(caption.left(caption.lastIndexOf(u' ') + 1)),
              field.right())
        << "'S under the field";
    EXPECT_LT(inkRight(sampling, caption), sampling->width());
}

// A box inside start-up waits for its answer in an event loop of its own: the window's timers
// must not tick while it does, and run once start-up is over.
TEST_F(WindowStartup, TimersStartOnlyAfterStartUp)
{
    // A folder takes the table's place, so start-up shows exactly one error box, and that is the
    // moment the timers get inspected.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Kx52bdb.db"));
    // Boxes that, at each error, note whether ConTimer and Trecord are running.
    struct WatchingBoxes : log::testing::FakeBoxes {
        void error(const QString &text) override
        {
            FakeBoxes::error(text);
            // The window is still inside its constructor and cannot yet be reached through the
            // fixture, so its timers are found through every top-level widget.
            for (QWidget *top : QApplication::topLevelWidgets())
                for (QTimer *timer : top->findChildren<QTimer *>())
                    if (timer->objectName() == "ConTimer" || timer->objectName() == "Trecord")
                        running << timer->objectName() + (timer->isActive() ? " running" : " stopped");
        }
        QStringList running;
    } watching;
    // Built directly instead of through open(), so that start-up reports to the watching boxes;
    // the other services are the fixture's.
    TFCOMM w(WindowServices{.boxes = &watching, .dialogs = &dialogs, .clock = &clock, .beep = {}, .hidPlatform = hid});
    ASSERT_EQ(watching.errors.size(), 1);
    // Sorting makes the comparison independent of the order in which findChildren returns the
    // timers.
    watching.running.sort();
    EXPECT_EQ(watching.running, (QStringList{"ConTimer stopped", "Trecord stopped"}));
    // Once the constructor has returned, both timers run.
    EXPECT_TRUE(w.findChild<QTimer *>("ConTimer")->isActive());
    EXPECT_TRUE(w.findChild<QTimer *>("Trecord")->isActive());
}

} // namespace
} // namespace kx::app::testing
