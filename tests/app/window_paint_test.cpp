// SPDX-License-Identifier: GPL-3.0-or-later
// What the window paints for a frame: only the parts the frame changed, only where they changed,
// never what lies behind them, and nothing at all once frames stop.

#include "build_frames.h"
#include "link/serial_port_driver.h"
#include "log/trend_chart.h"
#include "tests/support/paint_counter.h"
#include "tests/support/shown.h"
#include "window_fixture.h"

#include <QTest>

#include <map>

namespace kx::app::testing {
namespace {

#if defined(KX52B_BUILD_40K)
const std::string kSteady = asText(meter::test::line("123452101"));          // 12.345
const std::string kLastDigitMoved = asText(meter::test::line("123462101"));  // 12.346
#else
const std::string kSteady = asText(meter::test::segmentFrame(meter::test::nibbles({.glyphs = "1234", .point = 1})));
const std::string kLastDigitMoved =
    asText(meter::test::segmentFrame(meter::test::nibbles({.glyphs = "1235", .point = 1})));
#endif
// Other leading digits: the needle and the bar move.
const std::string kNeedleMoved = readingFrame(1).bytes;

// The parts counted on their own; whatever else paints counts for the window's client area, and
// the gauge's backdrop and the buttons behind the chart must never paint.
constexpr const char *kParts[] = {"client", "Panel1", "LcdDd",  "KD",      "KD1",      "CONok",   "CONokN",
                                  "KD2",    "PBar2",  "Panel3", "DBGrid1", "Chtshow",  "ReadBtn", "ClearBtn",
                                  "InfoBtn", "FrameFailures"};

class WindowPaints : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (const char *name : kParts)
            if (QWidget *part = child(name))
                parts[name] = part;
        receive(kSteady);
        receive(kSteady);
        // The log grid and the chart take the first readings at their turn; a frame lights the
        // link icon again.
        QTest::qWait(300);
        receive(kSteady);
    }

    // FRAME as the serial driver hands it over.
    void hand(const std::string &frame)
    {
        link::TSerialPortDriver &driver = window->COMM2();
        driver.OnReceiveData(&driver, frame.data(), std::int32_t(frame.size()));
        QCoreApplication::processEvents();
    }
    // FRAME handed over, and the paint that follows.
    void receive(const std::string &frame)
    {
        hand(frame);
        waitForPaint();
    }

    int paintsOf(const char *name) const { return parts.count(name) ? counter->of(parts.at(name)) : 0; }
    long areaOf(const char *name) const { return parts.count(name) ? counter->areaOf(parts.at(name)) : 0; }
    void startCounting()
    {
        std::vector<const QWidget *> watched;
        for (const auto &[name, part] : parts)
            watched.push_back(part);
        counter = std::make_unique<test::PaintCounter>(watched);
    }
    // The parts that painted, for a failure's message.
    std::string painted() const
    {
        std::string list;
        for (const auto &[name, part] : parts)
            if (counter->of(part) > 0)
                list += name + "=" + std::to_string(counter->of(part)) + " ";
        return list + "elsewhere=" + std::to_string(counter->elsewhere());
    }
    void expectUnpainted(std::initializer_list<const char *> names) const
    {
        for (const char *name : names)
            EXPECT_EQ(paintsOf(name), 0) << name << "; painted: " << painted();
        EXPECT_EQ(counter->elsewhere(), 0) << painted();
    }

    std::map<std::string, QWidget *> parts;
    std::unique_ptr<test::PaintCounter> counter;
};

TEST_F(WindowPaints, TheSameReadingAgainPaintsOnlyTheChartsNewPointsAtItsTurn)
{
    startCounting();
    for (int i = 0; i < 10; ++i)
        hand(kSteady);
    ASSERT_TRUE(waitFor([&] { return paintsOf("Chtshow") > 0; }, 1000));
    EXPECT_LT(paintsOf("Chtshow"), 10) << "ten readings, drawn at once";
    expectUnpainted({"client", "Panel1", "LcdDd", "KD", "KD2", "PBar2", "Panel3", "DBGrid1", "ReadBtn", "ClearBtn",
                     "InfoBtn", "FrameFailures"});
}

TEST_F(WindowPaints, ALastDigitThatChangesPaintsThatDigitAlone)
{
    startCounting();
    receive(kLastDigitMoved);
    // The panel draws its elements: one paint, in the digit's place alone.
    EXPECT_EQ(paintsOf("Panel1"), 1);
    const QWidget *digit = parts.at("LcdDd");
    const QRect shown = digit->rect() & digit->parentWidget()->rect().translated(-digit->pos());
    EXPECT_GT(areaOf("Panel1"), 0);
    EXPECT_TRUE(shown.translated(digit->pos()).contains(counter->boundsOf(parts.at("Panel1"))))
        << "the panel is painted under the digit alone";
    expectUnpainted({"client", "KD", "KD1", "KD2", "PBar2", "ReadBtn", "ClearBtn", "InfoBtn"});
}

TEST_F(WindowPaints, ANeedleThatMovesPaintsTheStripsOfTheOldAndTheNewNeedle)
{
    startCounting();
    receive(kNeedleMoved);
    const QSize face = parts.at("KD1")->size();
    EXPECT_GT(areaOf("KD1"), 0);
    EXPECT_LT(areaOf("KD1"), face.width() * face.height() / 3) << "not the whole face";
    EXPECT_EQ(paintsOf("PBar2"), 1) << "the bar moved too";
    expectUnpainted({"client", "KD", "KD2", "ReadBtn", "ClearBtn", "InfoBtn"});
}

TEST_F(WindowPaints, NothingBehindTheChangedPartsIsPainted)
{
    startCounting();
    for (int i = 0; i < 12; ++i)
        receive(readingFrame(i).bytes);
    // A new value axis (a meter entering frequency mode) draws the whole chart.
    child<log::TrendChart>("Chtshow")->setChartLeftAxis(-5000, 5000);
    // The grid and the chart follow at their turn.
    ASSERT_TRUE(waitFor([&] { return paintsOf("DBGrid1") > 0 && paintsOf("Chtshow") > 0; }, 1000));
    waitForPaint();
    // (The window's client area is left out: where the sign comes and goes, the few rows of its
    // label below the LCD's panel are the client's to paint.)
    for (const char *name : {"KD", "KD2", "ReadBtn", "ClearBtn", "InfoBtn"})
        EXPECT_EQ(paintsOf(name), 0) << name << "; painted: " << painted();
}

TEST_F(WindowPaints, OnceFramesStopTheTimersPaintNothing)
{
    // The link icon goes dark a few tenths of a second after the last frame.
    ASSERT_TRUE(waitFor([&] { return kx::test::isShown(parts.at("CONokN")); }, 1000));
    waitForPaint();
    startCounting();
    QTest::qWait(1200);
    EXPECT_EQ(counter->total(), 0) << painted();
}

} // namespace
} // namespace kx::app::testing
