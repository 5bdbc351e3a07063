// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/gauge_scale.h"
#include "display/recent_few.h"

#include <QPixmap>
#include <QSize>

namespace kx::display {

// The gauge's scale as it is shown: a plan drawn once on white into a pixmap at the screen's
// device pixel ratio, then only blitted. The last two scales stay at hand, so a meter going in and
// out of frequency mode swaps pictures rather than drawing them again.
class GaugeScalePictures {
public:
    // The picture of PLAN on a surface of SIZE pixels, sharp at RATIO device pixels a pixel.
    QPixmap picture(const ScalePlan &plan, QSize size, qreal ratio);

private:
    struct Drawn {
        ScalePlan plan;
        QSize size;
        qreal ratio;
        bool operator==(const Drawn &) const = default;
    };
    RecentFew<Drawn, QPixmap, 2> m_pictures;
};

} // namespace kx::display
