// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/chart_paging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kx::log::ChartPaging;
using kx::log::ChartSeries;
using kx::log::NavigationEnabled;

// showSeries takes the series selection as an int.
constexpr int kArea = static_cast<int>(ChartSeries::Area);
constexpr int kLine = static_cast<int>(ChartSeries::Line);

// The chart step of the reading update sequence: line series, live jump, area series.
void feed(ChartPaging &chart, int readings, float value = 1234.0F)
{
    // The line point comes first, then the live jump to the last page with its number as caption,
    // then the area point; this order decides when the page turns.
    for (int i = 0; i < readings; ++i) {
        chart.add(ChartSeries::Line, value);
        if (chart.live()) {
            chart.setPage(chart.pageCount());
            chart.setCaption(std::to_string(chart.page()));
        }
        chart.add(ChartSeries::Area, value);
    }
}

// Start-up: reset, the fill selection, live on page 1.
ChartPaging startedWith(int series)
{
    // After reset the store holds only the sample point at x = 0.
    ChartPaging chart;
    chart.reset();
    chart.showSeries(series);
    return chart;
}

TEST(ChartPaging, LiveChartTurnsPageOneReadingLaterWithTheAreaShown)
{
    struct Case {
        int series;
        int readings;
        std::int64_t page;
        std::size_t pointsOnPage;
    };
    // The sample point takes x = 0, so the 100th reading has x = 100: the first of page 2. With
    // the area shown, the jump is counted before the area has the point, one reading late.
    const std::vector<Case> cases{
        {kLine, 99, 1, 100}, {kLine, 100, 2, 1}, {kArea, 100, 1, 100}, {kArea, 101, 2, 2},
    };
    // With the line shown, 99 readings fill x 0 to 99, one page of 100, and the 100th reading
    // gives x = 100, page 2 with one point. With the area shown, the page is counted on the area
    // before it gets the reading's point.
    for (const Case &c : cases) {
        ChartPaging chart = startedWith(c.series);
        feed(chart, c.readings);
        SCOPED_TRACE(testing::Message() << "series " << c.series << ", " << c.readings);
        EXPECT_EQ(chart.page(), c.page);
        EXPECT_EQ(chart.caption(), std::to_string(c.page));
        const kx::log::PageSpan span = chart.pageSpan();
        // The span covers a whole page even when the last page holds fewer points.
        EXPECT_EQ(span.firstX, (c.page - 1) * 100);
        EXPECT_EQ(span.lastX, c.page * 100 - 1) << "the last page is laid out as a full page";
        EXPECT_EQ(span.pointCount, c.pointsOnPage);
    }
}

// Each case begins live on page 3 of 251 points; enabled lists First, Previous, Next and Last in
// that order.
TEST(ChartPaging, NavigationTable)
{
    enum Command { First, Previous, Next, Last };
    struct Case {
        const char *name;
        std::vector<Command> before;
        Command command;
        std::int64_t page;
        NavigationEnabled enabled;
        bool live;
    };
    // 250 readings and the sample point on 100-point pages: three pages, the chart live on 3.
    const std::vector<Case> cases{
        {"First", {}, First, 1, {false, false, true, true}, false},
        {"Previous on page 1", {First}, Previous, 1, {false, false, true, true}, false},
        {"Previous on a later page", {}, Previous, 2, {true, true, true, true}, false},
        {"Previous keeps First enabled on reaching page 1", {Previous}, Previous, 1,
         {true, true, true, true}, false},
        {"Next on the last page", {}, Next, 3, {true, true, false, false}, false},
        {"Next before the last page", {First}, Next, 2, {true, true, true, true}, false},
        {"Next onto the last page stays not live", {First, Next}, Next, 3, {true, true, true, true},
         false},
        {"Last", {First}, Last, 3, {true, true, false, false}, true},
    };
    // The cases are not symmetric: Previous onto page 1 leaves First and Previous enabled, unlike
    // First. Next on page 3 disables Next and Last but leaves the chart not live, and only Last
    // makes it live.
    for (const Case &c : cases) {
        ChartPaging chart = startedWith(kLine);
        feed(chart, 250);
        const auto run = [&chart](Command command) {
            switch (command) {
            case First: chart.first(); break;
            case Previous: chart.previous(); break;
            case Next: chart.next(); break;
            case Last: chart.last(); break;
            }
        };
        for (const Command step : c.before)
            run(step);
        // The steps in before put the chart in place, then the command under test runs.
        run(c.command);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chart.page(), c.page);
        EXPECT_EQ(chart.caption(), std::to_string(c.page));
        EXPECT_EQ(chart.enabled(), c.enabled);
        EXPECT_EQ(chart.live(), c.live);
    }
}

TEST(ChartPaging, ChartThatIsNotLiveStaysOnItsPage)
{
    ChartPaging chart = startedWith(kLine);
    feed(chart, 250);
    // Leaving page 3 stops the live jumps: 100 more readings make four pages while the chart stays
    // on page 1.
    chart.first();
    feed(chart, 100);
    EXPECT_EQ(chart.page(), 1);
    EXPECT_EQ(chart.pageCount(), 4);
    // Last makes the chart live again, so the next reading keeps it on the last page, 4.
    chart.last();
    feed(chart, 1);
    EXPECT_EQ(chart.page(), 4);
}

TEST(ChartPaging, ZeroPointsPerPageShowsEverythingOnOnePage)
{
    ChartPaging chart = startedWith(kLine);
    feed(chart, 250);
    // A nullopt result means the text was accepted; 0 puts every point on one page.
    ASSERT_FALSE(chart.setPointsPerPageText("0"));
    EXPECT_EQ(chart.pageCount(), 1);
    EXPECT_EQ(chart.page(), 1) << "the page beyond the page count moves to the last page";
    EXPECT_EQ(chart.caption(), "3") << "the page counter keeps its text";
    const kx::log::PageSpan span = chart.pageSpan();
    EXPECT_EQ(span.firstX, 0);
    EXPECT_EQ(span.lastX, 250);
    // The span covers x 0 to 250: the sample point and 250 readings.
    EXPECT_EQ(span.pointCount, 251u);
}

TEST(ChartPaging, PointsPerPageText)
{
    struct Case {
        const char *text;
        int pointsPerPage;
        std::int64_t page;
        const char *failure;
    };
    // From 251 points live on page 3 of 100-point pages.
    const std::vector<Case> cases{
        {"200", 200, 2, nullptr},
        {"50", 50, 3, nullptr},
        {"1", 1, 3, nullptr},
        {"-5", 0, 1, nullptr},
        {"", 100, 3, "'' is not a valid integer value"},
        {"99999999999", 100, 3, "'99999999999' is not a valid integer value"},
    };
    // Starting from 251 points on page 3: 200 per page makes two pages, so page 3 falls back to 2.
    // At 50 or 1 per page the chart keeps page 3. A negative count is taken as 0, one page. Empty
    // or out-of-range text is refused with a message and the count stays 100.
    for (const Case &c : cases) {
        ChartPaging chart = startedWith(kLine);
        feed(chart, 250);
        const std::optional<std::string> failure = chart.setPointsPerPageText(c.text);
        SCOPED_TRACE(c.text);
        // No failure compares as the empty string.
        EXPECT_EQ(failure.value_or(""), c.failure ? c.failure : "");
        EXPECT_EQ(chart.pointsPerPage(), c.pointsPerPage);
        EXPECT_EQ(chart.page(), c.page);
    }
}

TEST(ChartPaging, UnitChangeResetOfLiveAndOfStoppedChart)
{
    // The reset comes before the same reading's point in the update sequence.
    ChartPaging live = startedWith(kArea);
    feed(live, 250);
    ASSERT_EQ(live.page(), 3);
    // Reset leaves the caption and page as they are; the next reading's live jump changes them.
    live.reset();
    EXPECT_EQ(live.caption(), "3");
    feed(live, 1);
    EXPECT_EQ(live.page(), 1);
    EXPECT_EQ(live.caption(), "1");
    // After the reset the line series has the sample point and the point at x = 1.
    EXPECT_EQ(live.points(ChartSeries::Line).size(), 2u) << "sample point, then the reading at x = 1";
    EXPECT_EQ(live.points(ChartSeries::Area).size(), 2u);

    ChartPaging stopped = startedWith(kArea);
    feed(stopped, 250);
    // Previous stops live, so the page survives the reset.
    stopped.previous();
    stopped.reset();
    feed(stopped, 5);
    EXPECT_EQ(stopped.page(), 2) << "kept until the user navigates";
    EXPECT_EQ(stopped.caption(), "2");
    // Page 2 holds nothing after the reset.
    EXPECT_EQ(stopped.pageSpan().pointCount, 0u);
    stopped.next();
    // Next from a page beyond the count goes to the last page, 1, and disables Next and Last.
    EXPECT_EQ(stopped.page(), 1) << "Next from beyond the end lands on the last page";
    EXPECT_EQ(stopped.enabled(), (NavigationEnabled{true, true, false, false}));
}

TEST(ChartPaging, PagesCountOnTheActiveSeriesOnly)
{
    // With the area active, line points do not count: 150 of them leave one page.
    ChartPaging chart = startedWith(kArea);
    for (int i = 0; i < 150; ++i)
        chart.add(ChartSeries::Line, 1.0F);
    EXPECT_EQ(chart.pageCount(), 1);
    chart.showSeries(kLine);
    // Switching to the line counts its 151 points, which makes two pages.
    EXPECT_EQ(chart.pageCount(), 2);
    chart.showSeries(7);
    EXPECT_EQ(chart.pageCount(), 1) << "no series active, no points to page";
}

} // namespace
