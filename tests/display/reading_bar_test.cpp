// SPDX-License-Identifier: GPL-3.0-or-later
// The bar shows each position as the style draws a progress bar there.

#include "display/reading_bar.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Grabs are converted to a single format so the two bars' pictures compare pixel by pixel.
QImage picture(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(ReadingBar, ShowsEachPositionAsTheStyleDrawsIt)
{
    QWidget window;
    QPalette palette = window.palette();
    // A fixed background colour filled on the window gives both bars the same known backdrop
    // whatever the platform palette is.
    palette.setColor(QPalette::Window, QColor(0xD4, 0xD0, 0xC8));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    QProgressBar drawn(&window);
    kx::display::ReadingBar bar(&window);
    for (QProgressBar *b : {&drawn, static_cast<QProgressBar *>(&bar)}) {
        b->setRange(0, 60);
        b->setTextVisible(false);
        b->resize(284, 12);
    }
    bar.move(0, 20);
    window.show();

    drawn.setValue(45);
    const QImage at45 = picture(drawn);
    // The values return to earlier positions, so a picture left over from a previous value would
    // not match. The last value, 30, differs from 45 for the check below.
    for (const int value : {30, 45, 0, 60, 30}) {
        drawn.setValue(value);
        bar.setValue(value);
        EXPECT_EQ(picture(bar), picture(drawn)) << value;
    }
    EXPECT_NE(picture(bar), at45) << "the control: another position looks different";

    // A new size is drawn afresh.
    drawn.resize(200, 12);
    bar.resize(200, 12);
    // After resizing, the bar must draw afresh at the new width.
    EXPECT_EQ(picture(bar), picture(drawn));
}

} // namespace
