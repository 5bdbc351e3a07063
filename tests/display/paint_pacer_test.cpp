// SPDX-License-Identifier: GPL-3.0-or-later
// The window paints a change at once after a quiet time, a stream of changes at most once an
// interval, and always ends showing the last change.

#include "display/paint_pacer.h"

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int kIntervalMs = 100;

// A paint that does not wait for the interval still waits a few passes of the event loop: the
// toolkit asks for it a pass after the change, and it comes behind the work the change queued and
// the work drawing at its own pace queued.
void runPasses()
{
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

// A window that paints the number it was last given, and notes what it painted.
class NumberWindow : public QWidget {
public:
    void setNumber(int number)
    {
        m_number = number;
        update();
    }
    // What other drawing work (a chart) last handed the window.
    void setDrawn(int drawn)
    {
        m_drawn = drawn;
        update();
    }
    int paints = 0;
    int painted = -1;
    // Each picture: the number and what the other work had drawn of it.
    std::vector<std::pair<int, int>> pictures;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        painted = m_number;
        pictures.emplace_back(m_number, m_drawn);
    }

private:
    int m_number = 0;
    int m_drawn = 0;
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
    runPasses();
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
        runPasses();
        const int paints = window.paints;
        EXPECT_EQ(window.painted, number - 1) << "the control: a change within the interval waits";
        input.send();
        runPasses();
        EXPECT_GT(window.paints, paints) << input.input;
        EXPECT_EQ(window.painted, number) << input.input;
        // What the input sets off a moment later (a chart laying out the page a button turned to)
        // is not held back either.
        QTest::qWait(kIntervalMs / 5);
        window.setNumber(++number);
        runPasses();
        EXPECT_EQ(window.painted, number) << input.input << ", a moment later";
    }
}

TEST_F(PacedWindow, DrawingAtItsOwnPaceIsInThePictureOfTheChangesThatAskedForIt)
{
    // As the chart does: work at its own pace, whose result reaches the window a pass later.
    int latest = 0;
    kx::display::PacedCall drawing{
        kIntervalMs,
        [&] {
            QMetaObject::invokeMethod(
                &window, [this, drawn = latest] { window.setDrawn(drawn); }, Qt::QueuedConnection);
        },
        nullptr};
    pacer.drawBeforePainting(drawing);
    // The drawing's pace starts a while after the window's: left to itself, it would run just
    // after each paint, a whole interval late on screen.
    window.setNumber(++latest);
    QTest::qWait(kIntervalMs / 3);
    window.pictures.clear();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10 * kIntervalMs) {
        window.setNumber(++latest);
        drawing.request();
        QTest::qWait(5);
    }
    QTest::qWait(2 * kIntervalMs);
    ASSERT_GE(window.pictures.size(), 5u);
    // The first picture may come before the drawing's first run.
    for (const auto &[number, drawn] : std::vector(window.pictures.begin() + 1, window.pictures.end()))
        EXPECT_LE(number - drawn, 1) << "picture of change " << number << " shows the drawing of " << drawn;
    EXPECT_EQ(window.pictures.back(), std::make_pair(latest, latest));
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
