// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/gauge_scale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kx::display::GaugeGeometry;
using kx::display::GaugeInputs;
using kx::display::GaugePoint;
using kx::display::ScaleColour;
using kx::meter::RangeCode;

// Rounding may put a point one pixel either way.
void expectNear(GaugePoint actual, GaugePoint expected)
{
    // Each axis is checked on its own, so a point may be off by one in x and in y at the same
    // time.
    EXPECT_LE(std::abs(actual.x - expected.x), 1) << actual.x << "," << actual.y;
    EXPECT_LE(std::abs(actual.y - expected.y), 1) << actual.x << "," << actual.y;
}

// Both limits lie 2 beyond full scale: 40000 gives 40002 and -40002.
GaugeInputs range4(std::int32_t fullScale)
{
    GaugeInputs inputs;
    inputs.FullScale = fullScale;
    inputs.MaxLimit = float(fullScale + 2);
    inputs.MinLimit = -float(fullScale + 2);
    return inputs;
}

TEST(GaugeGeometry, ArcOfTheFiveDigitPanel)
{
    const GaugeGeometry g(371, 143);
    // W and H come out 40 and 60 less than the panel's width and height; the 319 by 139 panel
    // below shows the same.
    EXPECT_EQ(g.W, 331.0f);
    EXPECT_EQ(g.H, 83.0f);
    EXPECT_NEAR(g.R, 206.50, 0.01);
    EXPECT_NEAR(g.A, 106.54, 0.01);
    EXPECT_NEAR(g.B, 36.73, 0.01);
}

TEST(GaugeGeometry, NeedleEndsOnTheFiveDigitPanel)
{
    const GaugeGeometry g(371, 143);
    const GaugeInputs inputs = range4(40000);
    // With full scale 40000 the scale has 800 steps. Position 400 is the top: tip (186, 34) and
    // base straight below at y 393. Positions 0 and 800 put the tip at the arc's two ends, at y
    // 117 and about mirrored.
    const auto zero = kx::display::placeNeedle(g, inputs, 400).needle;
    expectNear(zero.tip, {186, 34});
    expectNear(zero.base, {185, 393});
    const auto left = kx::display::placeNeedle(g, inputs, 0).needle;
    expectNear(left.tip, {20, 117});
    expectNear(left.base, {395, 393});
    expectNear(kx::display::placeNeedle(g, inputs, 800).needle.tip, {351, 117});
}

TEST(GaugeGeometry, FrequencyModeDrawsPositionsOnAThousandStepScale)
{
    const GaugeGeometry g(371, 143);
    GaugeInputs inputs = range4(4000);
    inputs.FrequencyMode = true;
    const auto placed = kx::display::placeNeedle(g, inputs, 400);
    // Frequency mode moves the position 100 up onto 1000 steps: 400 becomes 500, the middle, so
    // its tip is the same top point as 400 of 800. -100 becomes 0 and 900 becomes 1000, the arc's
    // ends.
    EXPECT_EQ(placed.position, 500);
    EXPECT_EQ(placed.steps, 1000);
    expectNear(placed.needle.tip, {186, 34});
    // -100 is the left end of the arc, 900 the right end.
    expectNear(kx::display::placeNeedle(g, inputs, -100).needle.tip, {20, 117});
    expectNear(kx::display::placeNeedle(g, inputs, 900).needle.tip, {351, 117});
}

TEST(GaugeGeometry, FourDigitPanelAfterTheWindowsResize)
{
    // The window sets the panel 622 - 303 = 319 wide; its height stays 139.
    const GaugeGeometry g(622 - 303, 139);
    EXPECT_EQ(g.W, 279.0f);
    EXPECT_EQ(g.H, 79.0f);
    const auto zero = kx::display::placeNeedle(g, range4(4000), 400).needle;
    EXPECT_EQ(zero.tip.y, 34);
    EXPECT_LE(std::abs(zero.tip.x - zero.base.x), 1);
    // The arc's ends lie H below its top: 34 + 79 = 113 here, as 34 + 83 = 117 on the 143-high
    // panel.
    expectNear(kx::display::placeNeedle(g, range4(4000), 0).needle.tip, {20, 79 + 30 + 4});
}

TEST(GaugeGeometry, DegenerateArcsStayDrawable)
{
    // A panel no taller than its margins has no arc: nothing may overflow or be undefined.
    const GaugeGeometry flat(371, 60);
    // At height 60, H is zero; the needle's base x must still be a finite value within just over
    // the clamp.
    const auto needle = kx::display::placeNeedle(flat, range4(4000), 400).needle;
    EXPECT_LE(std::abs(needle.base.x), 1'000'020);
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(kx::display::roundToPixel(2.5), 2);
    EXPECT_EQ(kx::display::roundToPixel(3.5), 4);
    // Huge values are clamped to 1000000 instead of overflowing an int.
    EXPECT_EQ(kx::display::roundToPixel(1e300), 1'000'000);
}

// Fine dots beyond an active limit are red; one exactly at the limit is not.
TEST(GaugeScale, RedDotsBeyondTheUpperLimit)
{
    struct Case {
        std::int32_t fullScale;
        float maxLimit;
    };
    // In both cases the limit is half of full scale. That is dot 600 of the 0 to 800 dots (400
    // plus 200), so dots 601 to 800 are red and dot 600 is not.
    for (const Case c : {Case{4000, 2000}, Case{40000, 20000}}) {
        GaugeInputs inputs = range4(c.fullScale);
        inputs.MaxLimit = c.maxLimit;
        inputs.SetMaxB = true;
        const auto dots = kx::display::planScale(GaugeGeometry(371, 143), inputs).dots;
        ASSERT_EQ(dots.size(), 801u);
        for (std::size_t j = 0; j < dots.size(); ++j)
            EXPECT_EQ(dots[j].red, j > 600) << "full scale " << c.fullScale << ", j = " << j;

        // With the flag off, the same limit turns no dot red.
        inputs.SetMaxB = false;
        for (const auto &dot : kx::display::planScale(GaugeGeometry(371, 143), inputs).dots)
            EXPECT_FALSE(dot.red);
    }
}

TEST(GaugeScale, RedDotsBelowTheLowerLimit)
{
    GaugeInputs inputs = range4(4000);
    inputs.MinLimit = -2000;
    inputs.SetMinB = true;
    const auto dots = kx::display::planScale(GaugeGeometry(371, 143), inputs).dots;
    // -2000 of 4000 falls on dot 200, so dots 0 to 199 are red.
    for (std::size_t j = 0; j < dots.size(); ++j)
        EXPECT_EQ(dots[j].red, j < 200) << "j = " << j;
}

TEST(GaugeScale, LabelsAndMarksOfEachScale)
{
    struct Case {
        bool frequency;
        RangeCode range;
        std::int32_t gaugeSpan;
        std::vector<std::string> labels;
        std::size_t marks;
        ScaleColour markColour;
    };
    // The label step follows the span: 10 for 80, 15 for 120, 10 for 68. Marks are red in
    // frequency mode and on the Range6 and Range34 scales, and white on the plain Range4 scale.
    const Case cases[] = {
        {true, RangeCode::Range4, 80, {"-50", "-40", "-30", "-20", "-10", "0", "10", "20", "30", "40", "50"}, 11,
         ScaleColour::Red},
        {false, RangeCode::Range4, 80, {"-40", "-30", "-20", "-10", "0", "10", "20", "30", "40"}, 9, ScaleColour::White},
        {false, RangeCode::Range6, 120, {"-60", "-45", "-30", "-15", "0", "15", "30", "45", "60"}, 9, ScaleColour::Red},
        {false, RangeCode::Range34, 68, {"-30", "-20", "-10", "0", "10", "20", "30"}, 7, ScaleColour::Red},
    };
    const GaugeGeometry g(371, 143);
    for (const Case &c : cases) {
        GaugeInputs inputs = range4(4000);
        inputs.FrequencyMode = c.frequency;
        inputs.RangeCode = c.range;
        inputs.GaugeSpan = c.gaugeSpan;
        const auto plan = kx::display::planScale(g, inputs);
        std::vector<std::string> texts;
        for (const auto &label : plan.labels)
            texts.emplace_back(label.text);
        EXPECT_EQ(texts, c.labels);
        ASSERT_EQ(plan.marks.size(), c.marks);
        for (const auto &mark : plan.marks)
            EXPECT_EQ(mark.colour, c.markColour);
        // Ten dots for each unit of span plus one: 80 gives 801, 120 gives 1201, 68 gives 681.
        EXPECT_EQ(plan.dots.size(), std::size_t(10 * c.gaugeSpan + 1));
    }
}

TEST(GaugeScale, LabelsHangUpAndLeftOfTheirAnchors)
{
    const GaugeGeometry g(371, 143);
    const auto plan = kx::display::planScale(g, range4(4000));
    // "0" at the top of the arc: anchor 18 pixels above it, the label 3 left and 4 up of that.
    const GaugePoint top = g.pointAt(g.theta(40, 80), 18);
    // "0" is label 4 of the nine, at theta(40, 80), the middle of the scale.
    EXPECT_EQ(plan.labels[4].text, "0");
    EXPECT_EQ(plan.labels[4].topLeft, (GaugePoint{top.x - 3, top.y - 4}));
    expectNear(top, {186, 12});
    // "-40" at the left end.
    const GaugePoint left = g.pointAt(g.theta(0, 80), 18);
    // The offset depends on the label: (-5, -7) for "-40" against (-3, -4) for "0".
    EXPECT_EQ(plan.labels[0].topLeft, (GaugePoint{left.x - 5, left.y - 7}));
    // The "34" scale's marks stand at i = 4, 14, ... 64.
    GaugeInputs inputs = range4(3400);
    inputs.RangeCode = RangeCode::Range34;
    inputs.GaugeSpan = 68;
    // A span of 68 with marks 30 either side of 34 starts at i = 4; marks sit 6 pixels out from
    // the arc.
    EXPECT_EQ(kx::display::planScale(g, inputs).marks.front().at, g.pointAt(g.theta(4, 68), 6));
}

} // namespace
