// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/analog_gauge.h"
#include "display/gauge_scale.h"
#include "tests/support/shown.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineF>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using kx::display::AnalogGauge;
using kx::display::GaugeInputs;

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

struct GaugeFixture : ::testing::Test {
    GaugeFixture()
    {
        inputs.FullScale = 40000;
        inputs.MaxLimit = 40002;
        inputs.MinLimit = -40002;
        gauge.resize(371, 143);
    }

    // Whether any pixel of row y between x0 and x1 has the colour.
    bool rowHas(int y, int x0, int x1, QRgb colour) const
    {
        const QImage face = gauge.surface();
        for (int x = x0; x <= x1; ++x)
            if (face.pixel(x, y) == colour)
                return true;
        return false;
    }

    GaugeInputs inputs;
    AnalogGauge gauge{[this] { return inputs; }};
};

TEST_F(GaugeFixture, NeedleIsDrawnAndTheOldOneErased)
{
    gauge.KDsetup(1);
    gauge.KDrun(400);
    for (int y = 40; y < 139; y += 10)
        EXPECT_TRUE(rowHas(y, 184, 187, kBlack)) << "vertical needle at y " << y;
    EXPECT_EQ(gauge.accessibleName(), "Needle at 400 of 800");

    gauge.KDrun(0);
    for (int y = 40; y < 139; y += 10)
        EXPECT_FALSE(rowHas(y, 182, 189, kBlack)) << "old needle left at y " << y;
    // From the arc's left end (20, 117) towards (395, 393).
    EXPECT_TRUE(rowHas(130, 36, 40, kBlack));
    EXPECT_EQ(gauge.accessibleName(), "Needle at 0 of 800");
}

TEST_F(GaugeFixture, ScaleRedrawClearsTheNeedleUntilTheNextReading)
{
    gauge.KDsetup(1);
    gauge.KDrun(400);
    gauge.KDsetup(1);
    EXPECT_FALSE(rowHas(80, 182, 189, kBlack));
    // The needle's last end points stay, so the next move erases there again.
    EXPECT_EQ(gauge.NeedleTip().y, 34);
    gauge.KDrun(400);
    EXPECT_TRUE(rowHas(80, 184, 187, kBlack));
}

TEST_F(GaugeFixture, ScaleShowsDotsBeyondAnActiveLimitInRed)
{
    const kx::display::GaugeGeometry g(371, 143);
    const auto dotAt = [&](int j) {
        const auto p = g.pointAt(g.theta(j, 800), 3);
        return gauge.surface().pixel(p.x + 1, p.y + 1);
    };
    gauge.KDsetup(1);
    EXPECT_EQ(dotAt(700), kBlack);
    inputs.MaxLimit = 20000;
    inputs.SetMaxB = true;
    gauge.KDsetup(1);
    EXPECT_EQ(dotAt(700), qRgb(255, 0, 0));
    EXPECT_EQ(dotAt(300), kBlack);
    inputs.SetMaxB = false;
    gauge.KDsetup(1);
    EXPECT_EQ(dotAt(700), kBlack) << "the limit switched off: the scale without it is back";
}

TEST_F(GaugeFixture, ANeedleMovingAwayLeavesTheScaleWhole)
{
    gauge.KDsetup(1);
    gauge.KDrun(0);
    const QImage scaleWithNeedleLeft = gauge.surface();
    gauge.KDrun(400);
    EXPECT_NE(gauge.surface(), scaleWithNeedleLeft) << "the control: the needle shows";
    gauge.KDrun(0);
    EXPECT_EQ(gauge.surface(), scaleWithNeedleLeft) << "the marks and dots the needle crossed are back";
}

TEST_F(GaugeFixture, TheNeedleIsWholeFromItsTipToTheEdge)
{
    gauge.show();
    gauge.KDsetup(1);
    for (const int position : {400, 380, 300}) {
        gauge.KDrun(position);
        // The panel as painted, the face 2 points in from its edges, in the screen's pixels.
        const QImage panel = gauge.grab().toImage();
        const qreal ratio = panel.devicePixelRatio();
        ASSERT_EQ(panel.size(), QSize(371, 143) * ratio);
        const QPointF face(2, 2);
        const QLineF line((QPointF(gauge.NeedleTip().x, gauge.NeedleTip().y) + face) * ratio,
                          (QPointF(gauge.NeedleBase().x, gauge.NeedleBase().y) + face) * ratio);
        // Every pixel row from the tip down to the bevel holds the needle, within a few pixels of
        // its line.
        int rowsWithout = 0;
        for (int y = int(line.y1() + 2 * ratio); y < int((143 - 2) * ratio); ++y) {
            const int x = int(line.x1() + (y - line.y1()) * line.dx() / line.dy());
            bool dark = false;
            for (int dx = -4; dx <= 4 && !dark; ++dx)
                dark = qGray(panel.pixel(std::clamp(x + dx, 0, panel.width() - 1), y)) < 64;
            rowsWithout += !dark;
        }
        EXPECT_EQ(rowsWithout, 0) << "needle at " << position << ", " << ratio << " pixels a point";
    }
}

TEST_F(GaugeFixture, ScaleIsDrawnAtThePanelsSizeAndStretchedUntilDrawnAgain)
{
    EXPECT_TRUE(gauge.surface().isNull());
    gauge.KDsetup(1);
    EXPECT_EQ(gauge.surface().size(), QSize(367, 139));

    // 401 wide: W = 361, so the top of the arc moves to x = 200. Until the scale is drawn again,
    // the face shows the old one stretched, and the needle with it.
    gauge.show();
    gauge.resize(401, 143);
    QCoreApplication::processEvents();
    gauge.KDrun(400);
    EXPECT_EQ(gauge.surface().size(), QSize(397, 139));
    EXPECT_TRUE(rowHas(80, 214, 218, kBlack));
    gauge.KDsetup(1);
    gauge.KDrun(400);
    EXPECT_EQ(gauge.surface().size(), QSize(397, 139));
    EXPECT_TRUE(rowHas(80, 199, 201, kBlack));
    EXPECT_FALSE(rowHas(80, 183, 188, kBlack));
}

TEST_F(GaugeFixture, LinkIconsAndAlarmBanner)
{
    auto *conOk = gauge.findChild<QWidget *>("CONok");
    auto *conOkN = gauge.findChild<QWidget *>("CONokN");
    auto *oltext = gauge.findChild<QLabel *>("oltext");
    ASSERT_TRUE(conOk && conOkN && oltext && gauge.findChild<QWidget *>("KD1"));
    const auto onPanel = [this](const QWidget *child) { return QRect(child->mapTo(&gauge, QPoint()), child->size()); };
    EXPECT_FALSE(kx::test::isShown(conOk));
    EXPECT_TRUE(kx::test::isShown(conOkN));
    EXPECT_EQ(onPanel(conOk), QRect(5, 5, 25, 24));
    gauge.showCONok();
    EXPECT_TRUE(kx::test::isShown(conOk));
    EXPECT_FALSE(kx::test::isShown(conOkN));
    gauge.showCONokN();
    EXPECT_FALSE(kx::test::isShown(conOk));

    EXPECT_TRUE(oltext->isHidden());
    EXPECT_EQ(oltext->text(), "OL !!");
    gauge.show();  // a hidden panel places its children once shown
    EXPECT_EQ(onPanel(oltext).center(), QRect(0, 0, 371, 143).center());
    gauge.setOltextVisible(true);
    EXPECT_FALSE(oltext->isHidden());
}

// What the eye gets from the gauge, a screen reader reads: the needle, the alarm banner while it
// shows, and beyond which limits the scale is marked red.
TEST_F(GaugeFixture, ReadsItsNeedleAlarmAndLimitMarks)
{
    gauge.KDsetup(1);
    gauge.KDrun(400);
    EXPECT_EQ(gauge.accessibleDescription(), "No alarm limit marked");
    gauge.setOltextVisible(true);
    EXPECT_EQ(gauge.accessibleName(), "Needle at 400 of 800 OL !!");
    gauge.setOltextVisible(false);
    EXPECT_EQ(gauge.accessibleName(), "Needle at 400 of 800");

    const struct {
        bool max, min;
        const char *description;
    } cases[] = {
        {true, false, "Marked red above 1000"},
        {false, true, "Marked red below -500"},
        {true, true, "Marked red above 1000 and below -500"},
        {false, false, "No alarm limit marked"},
    };
    inputs.MaxLimit = 1000;
    inputs.MinLimit = -500;
    for (const auto &c : cases) {
        inputs.SetMaxB = c.max;
        inputs.SetMinB = c.min;
        gauge.KDsetup(1);
        EXPECT_EQ(gauge.accessibleDescription(), c.description);
    }
}

} // namespace
