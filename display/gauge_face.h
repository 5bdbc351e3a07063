// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/gauge_geometry.h"
#include "display/gauge_scale_picture.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace kx::display {

// `KD1`: the gauge's drawing surface, in its pixel coordinates. The scale is a picture drawn once
// and blitted; the needle is drawn over it, so a needle that moves repaints the strips the old and
// the new needle cover and nothing else. A scale drawn at another size of the face is shown
// stretched over the face until the next scale.
class GaugeFace : public QWidget {
public:
    explicit GaugeFace(QWidget *parent);

    // The scale of PLAN, laid out on the face at its current size.
    void showScale(const ScalePlan &plan);
    void showNeedle(const Needle &needle);
    void hideNeedle();

    // What the face shows, in the screen's pixels; null until a scale or needle is shown.
    QImage picture();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool stretched() const;
    // The face's pixels a needle covers.
    QRegion needleRegion(const Needle &needle) const;
    void paintFace(QPainter &painter, const QRegion &region);

    GaugeScalePictures m_pictures;
    ScalePlan m_plan;
    QSize m_scaleSize;  // the face's size when the scale was drawn; empty before
    QPixmap m_scale;
    Needle m_needle;
    bool m_needleShown = false;
};

} // namespace kx::display
