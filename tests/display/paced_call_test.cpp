// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing work asked for after a quiet time runs on the next pass of the event loop; asked for
// again within the interval, it runs once at the interval's end; done by other means, it is not
// run again.

#include "display/paced_call.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kIntervalMs = 100;

struct Paced : ::testing::Test {
    int runs = 0;
    kx::display::PacedCall call{kIntervalMs, [this] { ++runs; }, nullptr};
};

TEST_F(Paced, TheFirstRequestRunsOnTheNextPassAndLaterOnesOnceAtTheIntervalsEnd)
{
    call.request();
    EXPECT_EQ(runs, 0) << "not inside the request";
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);

    for (int i = 0; i < 5; ++i) {
        call.request();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(call.pending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 2; }, 1000));
    QTest::qWait(2 * kIntervalMs);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(call.pending());
}

TEST_F(Paced, WorkDoneByOtherMeansDropsThePendingRequest)
{
    call.request();
    call.ran();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);

    call.request();
    EXPECT_TRUE(call.pending()) << "within the interval of the work just done";
    call.ran();
    QTest::qWait(2 * kIntervalMs);
    EXPECT_EQ(runs, 0);
}

} // namespace
