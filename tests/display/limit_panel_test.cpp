// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/limit_panel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kx::display::LimitPanel;

// Each test gets a new panel built with 40002. Its callbacks count redraws and collect reported
// messages.
struct LimitPanelFixture : ::testing::Test {
    QLineEdit *edit(const char *name) { return panel.findChild<QLineEdit *>(name); }
    QCheckBox *box(const char *name) { return panel.findChild<QCheckBox *>(name); }
    QString caption(const char *name) { return panel.findChild<QLabel *>(name)->text(); }

    int redraws = 0;
    std::vector<QString> errors;
    LimitPanel panel{40002, [this] { ++redraws; }, [this](const QString &message) { errors.push_back(message); }};
};

TEST_F(LimitPanelFixture, StartsWithTheLayoutsTextsUnparsed)
{
    EXPECT_EQ(edit("Setmax")->text(), "40000");
    EXPECT_EQ(edit("SetMin")->text(), "-40000");
    EXPECT_EQ(caption("MinText"), "40001");
    EXPECT_EQ(caption("MaxText"), "-40001");
    EXPECT_FALSE(panel.SetMaxBChecked());
    EXPECT_FALSE(panel.SetMinBChecked());
    // The limit is the constructor's 40002, not the edit's "40000", because no text has been
    // parsed yet and nothing has redrawn.
    EXPECT_EQ(panel.MaxLimit(), 40002.0f);
    EXPECT_EQ(redraws, 0);
    for (const char *name : {"Setmax", "SetMin", "SetMaxB", "SetMinB", "Label11", "Label12", "MinText", "MinTextU",
                             "MaxText", "MaxTextU"}) {
        const auto *control = panel.findChild<QWidget *>(name);
        ASSERT_TRUE(control) << name;
        EXPECT_FALSE(control->accessibleName().isEmpty()) << name;
    }
}

TEST_F(LimitPanelFixture, ReadOutsReadWithTheirValueAndUnit)
{
    // The arguments are the max caption, the min caption, the max unit and the min unit. As 519 to
    // 523 also show, "#" reads as °C.
    panel.setMinMaxCaptions("9472.4", "-12.3", "#", "#");
    const auto name = [this](const char *label) { return panel.findChild<QLabel *>(label)->accessibleName(); };
    EXPECT_EQ(name("MaxText"), u"MAX 9472.4 °C"_qs);
    EXPECT_EQ(name("MinText"), u"MIN -12.3 °C"_qs);
    EXPECT_EQ(name("MaxTextU"), u"MAX unit °C"_qs);
    panel.setMinMaxCaptions("0.123", "0.001", "kHz", "kHz");
    EXPECT_EQ(name("MaxText"), "MAX 0.123 kHz");
}

TEST_F(LimitPanelFixture, TabReadsEachLimitsBoxBeforeItsField)
{
    // Walks the focus chain from SetMaxB and skips widgets without tab focus until four controls
    // are collected.
    QList<QWidget *> order{box("SetMaxB")};
    while (order.size() < 4) {
        QWidget *next = order.last()->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        order << next;
    }
    EXPECT_EQ(order, (QList<QWidget *>{box("SetMaxB"), edit("Setmax"), box("SetMinB"), edit("SetMin")}));
}

TEST_F(LimitPanelFixture, EveryTextChangeSetsTheLimitAndRedrawsTheScale)
{
    struct Case {
        const char *text;
        float limit;
    };
    // Empty text and a lone sign give 0. Signed integers up to the 32-bit extremes parse, and
    // 2147483647 becomes 2147483648.0f on both sides of the comparison.
    const Case cases[] = {{"", 0}, {"-", 0}, {"+", 0}, {"+25", 25}, {"-0", 0}, {"+0", 0}, {"-50", -50},
                          {"2147483647", 2147483647.0f}, {"-2147483648", -2147483648.0f}};
    for (const Case &c : cases) {
        // Resetting the range limit to 12345 first means each expected value must come from
        // parsing the case's text.
        panel.setRangeLimits(12345);
        const int before = redraws;
        // Together with the next line this is two text changes, hence two redraws, including when
        // the case's text repeats the previous one.
        edit("Setmax")->setText("9");  // a change even when the case's text is the previous one
        edit("Setmax")->setText(c.text);
        EXPECT_EQ(panel.MaxLimit(), c.limit) << '"' << c.text << '"';
        EXPECT_EQ(redraws, before + 2) << '"' << c.text << '"';
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(LimitPanelFixture, TextThatIsNoWholeNumberKeepsTheLimitAndIsReported)
{
    // Rejected texts: a sign after a digit, two signs, values outside 32-bit range, a decimal
    // point and a space.
    for (const char *text : {"5-", "--5", "+-5", "2147483648", "-2147483649", "1.5", "1 2"}) {
        // A valid text sets the limit to -7 before each case, so a rejected text must leave -7 in
        // place.
        edit("SetMin")->setText("-7");
        const int before = redraws;
        edit("SetMin")->setText(text);
        EXPECT_EQ(panel.MinLimit(), -7.0f) << text;
        EXPECT_EQ(redraws, before) << text;
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.back(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

TEST_F(LimitPanelFixture, TypingALimitUpdatesItKeystrokeByKeystroke)
{
    QLineEdit *setMin = edit("SetMin");
    // Clearing parses the empty text as 0, so the keystrokes that follow give 0 after "-", -5
    // after "-5" and -50 after "-50".
    setMin->clear();
    std::vector<float> seen;
    for (const char key : std::string("-50")) {
        QTest::keyClick(setMin, key);
        seen.push_back(panel.MinLimit());
    }
    EXPECT_EQ(seen, (std::vector<float>{0, -5, -50}));

    // A sign typed after a digit is reported and leaves the limit.
    QTest::keyClick(setMin, '-');
    EXPECT_EQ(setMin->text(), "-50-");
    EXPECT_EQ(panel.MinLimit(), -50.0f);
    // Only this last keystroke is reported; the earlier texts all parsed.
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(LimitPanelFixture, KeyFilterDiscardsLettersSpacesAndSeparators)
{
    for (const char *name : {"Setmax", "SetMin"}) {
        edit(name)->clear();
        // Letters, the space, the dot, the comma and the x are dropped, while digits and the plus
        // sign remain.
        QTest::keyClicks(edit(name), "1a 2.3,4+x");
        EXPECT_EQ(edit(name)->text(), "1234+") << name;
    }
}

TEST_F(LimitPanelFixture, CheckBoxClicksParseTheEditAgain)
{
    QCheckBox *setMaxB = box("SetMaxB");
    // setRangeLimits(1) causes no redraw, and it makes the 40000 that follows come from parsing
    // the edit's text.
    panel.setRangeLimits(1);
    QTest::mouseClick(setMaxB, Qt::LeftButton);
    EXPECT_TRUE(panel.SetMaxBChecked());
    EXPECT_EQ(panel.MaxLimit(), 40000.0f);
    EXPECT_EQ(redraws, 1);

    // Clearing the box parses too; the limit stays but no longer counts.
    panel.setRangeLimits(1);
    QTest::mouseClick(setMaxB, Qt::LeftButton);
    EXPECT_FALSE(panel.SetMaxBChecked());
    EXPECT_EQ(panel.MaxLimit(), 40000.0f);
    EXPECT_EQ(redraws, 2);

    // Ticked over a text that does not parse: the box ticks, the limit stays, the text is reported.
    edit("SetMin")->setText("1-");
    panel.setRangeLimits(3);
    QTest::mouseClick(box("SetMinB"), Qt::LeftButton);
    EXPECT_TRUE(panel.SetMinBChecked());
    EXPECT_EQ(panel.MinLimit(), -3.0f);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors.back(), "'1-' is not a valid integer value");
}

TEST_F(LimitPanelFixture, RangeTextsAndReadings)
{
    // The list gives the max text, the min text, the MinText caption and the MaxText caption in
    // that order, and both edit texts are parsed.
    panel.setLimitTexts({"6000", "-6000", "6001", "-6001"});
    EXPECT_EQ(panel.MaxLimit(), 6000.0f);
    EXPECT_EQ(panel.MinLimit(), -6000.0f);
    EXPECT_EQ(caption("MinText"), "6001");
    EXPECT_EQ(caption("MaxText"), "-6001");

    panel.setMinMaxCaptions("1.234", "-0.010", "k*", "+A");
    EXPECT_EQ(caption("MaxText"), "1.234");
    EXPECT_EQ(caption("MinText"), "-0.010");
    // The unit codes read as "k*" to kΩ and "+A" to µA.
    EXPECT_EQ(caption("MaxTextU"), "kΩ");
    EXPECT_EQ(caption("MinTextU"), "µA");
}

} // namespace
