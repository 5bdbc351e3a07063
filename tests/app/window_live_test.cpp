// SPDX-License-Identifier: GPL-3.0-or-later
// The window reading a meter on a pseudo-terminal mapped to COM1, as a user connects it.

#include "build_frames.h"
#include "display/analog_gauge.h"
#include "log/log_table.h"
#include "log/trend_chart.h"
#include "meter_on_pty_fixture.h"
#include "tests/support/shown.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kx::app::testing {
namespace {

TEST_F(WindowOnMeter, AFrameLightsTheLinkIconUntilFramesStop)
{
    open();
    connectCom();
    meter.write(readingFrame(0).bytes);
    ASSERT_TRUE(decoded(readingFrame(0).displayText));
    // While frames arrive, the link icon CONok is shown and its no-link counterpart CONokN is
    // hidden.
    EXPECT_TRUE(kx::test::isShown(child("CONok")));
    EXPECT_FALSE(kx::test::isShown(child("CONokN")));
    // The no-link icon comes back 200 to 300 ms after the last frame.
    EXPECT_TRUE(waitFor([&] { return kx::test::isShown(child("CONokN")); }, 1000));
    EXPECT_FALSE(kx::test::isShown(child("CONok")));
}

TEST_F(WindowOnMeter, ReadingsReachTheLcdCaptionsLogAndChart)
{
    open();
    connectCom();
    // Each frame is awaited before the next is written, so every one of the three is decoded, not
    // only the last.
    for (int i = 0; i < 3; ++i) {
        meter.write(readingFrame(i).bytes);
        ASSERT_TRUE(decoded(readingFrame(i).displayText)) << i;
    }
    const meter::ReadingState &s = window->meter().state;
    EXPECT_EQ(child<QLabel>("MaxText")->text(), QString::fromStdString(s.MaxDisplayText));
    EXPECT_FALSE(s.MaxDisplayText.empty());
    // One log record for each of the three decoded frames.
    EXPECT_EQ(window->T38BDB().count(), 3);
    // At least three chart points, since the chart may hold more than the readings written here.
    EXPECT_GE(child<log::TrendChart>("Chtshow")->paging().points(log::ChartSeries::Line).size(), 3u);
    // The LCD panel's accessible name carries the last reading's text.
    EXPECT_TRUE(child("Panel1")->accessibleName().contains(QString::fromStdString(readingFrame(2).displayText)))
        << child("Panel1")->accessibleName().toStdString();
}

TEST_F(WindowOnMeter, FramesThatFailAreCountedOnOneLineWithoutABox)
{
    open();
    connectCom();
    for (int i = 0; i < 5; ++i)
        meter.write(failingFrame());
    auto *line = child<QLabel>("FrameFailures");
    // Decoding runs on the event loop, so the count is polled until all five failures are counted
    // on the line.
    ASSERT_TRUE(waitFor([&] { return line->accessibleName().startsWith("5 frames"); }))
        << line->accessibleName().toStdString();
    EXPECT_TRUE(line->accessibleName().contains("is not a valid integer value"));
    // A line longer than its place before "EXIT" is cut with an ellipsis; the tooltip and the
    // accessible name keep all of it.
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->contentsRect().width());
    EXPECT_EQ(line->toolTip(), line->accessibleName());
    // Failures are reported on the line alone: no error or message box is raised.
    EXPECT_TRUE(boxes.errors.isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());

    // The next good frame is decoded.
    meter.write(readingFrame(1).bytes);
    EXPECT_TRUE(decoded(readingFrame(1).displayText));
}

TEST_F(WindowOnMeter, AFrameNoMeterSendsIsCountedWithItsReasonAndChangesNothingElse)
{
    open();
    connectCom();
    meter.write(readingFrame(0).bytes);
    ASSERT_TRUE(decoded(readingFrame(0).displayText));
    const auto *chart = child<log::TrendChart>("Chtshow");
    // The chart's point count, the record count and the LCD text are taken before the refused
    // frame, so the checks below can show that it changed none of them.
    const std::size_t points = chart->paging().points(log::ChartSeries::Line).size();
    const std::int64_t records = window->T38BDB().count();
    const QString lcd = child("Panel1")->accessibleName();

    meter.write(refusedFrame().bytes);
    auto *line = child<QLabel>("FrameFailures");
    ASSERT_TRUE(waitFor([&] { return line->isVisible(); }));
    // The line names exactly one frame and the reason the build's refused frame gives.
    EXPECT_EQ(line->accessibleName().toStdString(), "1 frame not decoded: " + refusedFrame().reason);
    EXPECT_EQ(child("Panel1")->accessibleName(), lcd);
    EXPECT_EQ(window->T38BDB().count(), records);
    EXPECT_EQ(chart->paging().points(log::ChartSeries::Line).size(), points);
    EXPECT_TRUE(boxes.errors.isEmpty() && boxes.shown.isEmpty());

    meter.write(readingFrame(1).bytes);
    EXPECT_TRUE(decoded(readingFrame(1).displayText));
}

TEST_F(WindowOnMeter, WithoutItsLogTableNothingIsDecoded)
{
    // A directory where the log database file would go keeps the log table from opening.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Kx52bdb.db"));
    open();
    connectCom();
    meter.write(readingFrame(0).bytes);
    // The predicate never holds, so this just runs the event loop for 300 ms to give the frame
    // time to arrive.
    waitFor([] { return false; }, 300);
    // With no log table the frame is not decoded, so the display text stays empty.
    EXPECT_TRUE(window->meter().state.DisplayText.empty());
}

TEST_F(WindowOnMeter, AnAlarmBeepsAndShowsTheBanner)
{
    open();
    // The limit is entered in Setmax and applied with SetMaxB before connecting, so the first
    // reading meets it; the banner shows and exactly one beep is counted.
    child<QLineEdit>("Setmax")->setText("100");
    child<QAbstractButton>("SetMaxB")->click();
    connectCom();
    meter.write(readingFrame(0).bytes);
    ASSERT_TRUE(decoded(readingFrame(0).displayText));
    EXPECT_TRUE(child("oltext")->isVisible());
    EXPECT_EQ(beeps, 1);
}

} // namespace
} // namespace kx::app::testing
