// SPDX-License-Identifier: GPL-3.0-or-later
// The window paints a change at once after a quiet time, a stream of changes at most once an
// interval, and always ends showing the last change.

#include "display/paint_pacer.h"

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kIntervalMs = 100;

// A window that paints the number it was last given, and notes what it painted.
class NumberWindow : public QWidget {
public:
    void setNumber(int number)
    {
        m_number = number;
        update();
    }
    int paints = 0;
    int painted = -1;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        painted = m_number;
    }

private:
    int m_number = 0;
};

struct PacedWindow : ::testing::Test {
    void SetUp() override
    {
        window.resize(100, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(2 * kIntervalMs);
        window.paints = 0;
    }
    NumberWindow window;
    kx::display::PaintPacer pacer{window, kIntervalMs};
};

TEST_F(PacedWindow, AChangeAfterAQuietTimeIsPaintedAtOnce)
{
    QTest::qWait(2 * kIntervalMs);
    window.setNumber(1);
    // The paint waits for the event loop's next pass (behind work the change queued), not for a
    // timer.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.paints, 1);
    EXPECT_EQ(window.painted, 1);
}

TEST_F(PacedWindow, WorkAChangeQueuedIsInTheSamePicture)
{
    QTest::qWait(2 * kIntervalMs);
    // As a frame does: the change asks for a paint and queues work, which queues more of its own
    // (the chart's scene places its items a pass after the chart is given new points).
    window.setNumber(1);
    QMetaObject::invokeMethod(
        &window,
        [this] { QMetaObject::invokeMethod(&window, [this] { window.setNumber(2); }, Qt::QueuedConnection); },
        Qt::QueuedConnection);
    QTest::qWait(kIntervalMs / 2);
    EXPECT_EQ(window.paints, 1);
    EXPECT_EQ(window.painted, 2);
}

TEST_F(PacedWindow, AKeyOrAClickInTheWindowAndWhatItSetsOffArePaintedAtOnceWhileChangesStream)
{
    QWidget field(&window);
    field.setFocusPolicy(Qt::StrongFocus);
    field.show();
    const struct {
        const char *input;
        std::function<void()> send;
    } inputs[] = {
        {"a key", [&] { QTest::keyClick(&field, Qt::Key_5); }},
        {"a click", [&] { QTest::mouseClick(&field, Qt::LeftButton); }},
    };
    int number = 0;
    for (const auto &input : inputs) {
        QTest::qWait(2 * kIntervalMs);
        window.setNumber(++number);
        QTest::qWait(kIntervalMs / 5);
        window.setNumber(++number);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const int paints = window.paints;
        EXPECT_EQ(window.painted, number - 1) << "the control: a change within the interval waits";
        input.send();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_GT(window.paints, paints) << input.input;
        EXPECT_EQ(window.painted, number) << input.input;
        // What the input sets off a moment later (a chart laying out the page a button turned to)
        // is not held back either.
        QTest::qWait(kIntervalMs / 5);
        window.setNumber(++number);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(window.painted, number) << input.input << ", a moment later";
    }
}

TEST_F(PacedWindow, AStreamOfChangesIsPaintedOnceAnIntervalEndingWithTheLast)
{
    QElapsedTimer clock;
    clock.start();
    int number = 0;
    while (clock.elapsed() < 10 * kIntervalMs) {
        window.setNumber(++number);
        QTest::qWait(5);
    }
    const double elapsedIntervals = double(clock.elapsed()) / kIntervalMs;
    EXPECT_GT(number, 50) << "changes far more often than the interval";
    EXPECT_LE(window.paints, int(elapsedIntervals) + 2);
    EXPECT_GE(window.paints, 2);
    QTest::qWait(kIntervalMs + 50);
    EXPECT_EQ(window.painted, number) << "the last change is on screen";
}

} // namespace
