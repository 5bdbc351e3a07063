// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_fakes.h"

#include "log/reading_log_controls.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>

namespace kx::log::testing {
namespace {

// The fixture's `table` comes from LogFixture, and the log under test writes into it through the
// fake clock and the fake message boxes.
struct ReadingLogControlsTest : LogFixture {
    FakeClock clock;
    FakeBoxes boxes;
    // Members are built in the order they are declared, so `clock` and `boxes` exist before `log`
    // is built with them.
    ReadingLog log{table, clock, boxes};
};

TEST_F(ReadingLogControlsTest, SizeLimitItemsCheckOneAndSetTheLimit)
{
    QMenu menu;
    // No limit is set before this, so the single checked item shows the log's starting limit of
    // 10000.
    addSizeLimitItems(&menu, log);
    QStringList captions, checked;
    for (QAction *a : menu.actions()) {
        captions << a->text();
        if (a->isChecked())
            checked << a->text();
    }
    EXPECT_EQ(captions, (QStringList{"1000", "5000", "10000", "50000", "100000", "limitless"}));
    EXPECT_EQ(checked, QStringList{"10000"});
    EXPECT_EQ(log.maxRecords(), 10000);
    // Object names are looked up exactly as they are spelled here. Triggering the limitless item
    // sets the limit to 10000000.
    menu.findChild<QAction *>("limitess")->trigger();
    EXPECT_EQ(log.maxRecords(), 10000000);
    // The item named N10001 sets the limit to 1000, and the limitless item is then unchecked, so
    // only one item is checked at a time.
    menu.findChild<QAction *>("N10001")->trigger();
    EXPECT_EQ(log.maxRecords(), 1000);
    EXPECT_FALSE(menu.findChild<QAction *>("limitess")->isChecked());
}

TEST_F(ReadingLogControlsTest, FieldsDriveTheLog)
{
    QCheckBox repeat, sampling;
    QLineEdit interval;
    // When bound, the fields show the log's current settings: repeat is on, sampling is off and
    // the interval is 10.
    bindReadingLogControls({&repeat, &sampling, &interval}, log, boxes);
    EXPECT_TRUE(repeat.isChecked());
    EXPECT_FALSE(sampling.isChecked());
    EXPECT_EQ(interval.text(), "10");
    EXPECT_EQ(sampling.text(), "Sampling Interval           'S");

    sampling.setChecked(true);
    interval.setText("3");
    EXPECT_EQ(log.sampleTicks(), 3);
    // 99999999999 is above the 32-bit integer maximum of 2147483647, so the text does not convert.
    // The error goes to the boxes, and the interval stays at 3.
    interval.setText("99999999999");
    EXPECT_EQ(boxes.errors, QStringList{"'99999999999' is not a valid integer value"});
    EXPECT_EQ(log.sampleTicks(), 3);

    repeat.setChecked(false);
    sampling.setChecked(false);
    // With both filters off, two identical readings are both logged.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(log.offer({"1", "DC", "V", "", 1}).ok());
    EXPECT_EQ(table.count(), 2);
}

} // namespace
} // namespace kx::log::testing
