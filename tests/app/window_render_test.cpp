// SPDX-License-Identifier: GPL-3.0-or-later
// The window drawn into an image shows the last frame on its LCD, gauge and bar, however the frames
// before it were drawn.

#include "build_frames.h"
#include "link/serial_port_driver.h"
#include "tests/link/pty.h"
#include "window_fixture.h"

#include <QImage>
#include <QScreen>
#include <QPushButton>

namespace kx::app::testing {
namespace {

class WindowPicture : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        qputenv("KX52B_COM1", QByteArray::fromStdString(meter.slavePath()));
    }
    void TearDown() override
    {
        WindowFixture::TearDown();
        qunsetenv("KX52B_COM1");
    }
    // The LCD, gauge and bar as the screen shows them after FRAME: what the window painted, not a
    // picture of it drawn afresh.
    struct Parts {
        QImage lcd;
        QImage gauge;
        QImage bar;
    };
    Parts partsAfter(const BuildFrame &frame)
    {
        meter.write(frame.bytes);
        EXPECT_TRUE(waitFor([&] { return window->meter().state.DisplayText == frame.displayText; }));
        waitForPaint();
        const QImage picture = window->screen()->grabWindow(window->winId()).toImage();
        const auto part = [&](const char *name) {
            QWidget *widget = child(name);
            return picture.copy(QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size()));
        };
        return {part("Panel1"), part("KD"), part("PBar2")};
    }

    link::test::Pty meter;
};

TEST_F(WindowPicture, TheLcdGaugeAndBarShowTheLastFrame)
{
    open();
    child<QPushButton>("COMCon")->click();
    ASSERT_TRUE(window->COMM2().IsConnected());
    const Parts first = partsAfter(readingFrame(0));
    const Parts second = partsAfter(readingFrame(1));
    const Parts firstAgain = partsAfter(readingFrame(0));
    // The controls differ, so the pictures show the readings.
    EXPECT_NE(first.lcd, second.lcd);
    EXPECT_NE(first.gauge, second.gauge);
    EXPECT_NE(first.bar, second.bar);
    EXPECT_EQ(first.lcd, firstAgain.lcd);
    EXPECT_EQ(first.gauge, firstAgain.gauge) << "the needle went, and the scale under it is whole";
    EXPECT_EQ(first.bar, firstAgain.bar);
}

} // namespace
} // namespace kx::app::testing
