// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPainter>
#include <QRegion>

namespace kx::display {

// Draws a region one rectangle at a time, each through a clip of its own: an image drawn through
// a clip of several rectangles takes the toolkit's slow path, which spreads even a small copy
// over its threads at a cost above the copy's. DRAW(rect) draws what the rectangle shows.
template <typename Draw>
void drawRectByRect(QPainter &painter, const QRegion &region, Draw draw)
{
    for (const QRect &part : region) {
        painter.setClipRect(part);
        draw(part);
    }
    painter.setClipping(false);
}

} // namespace kx::display
