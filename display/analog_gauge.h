// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/bevel_panel.h"
#include "display/gauge_geometry.h"
#include "display/gauge_scale.h"
#include "display/recent_few.h"

#include <QImage>

#include <cstdint>
#include <functional>

class QLabel;

namespace kx::display {

class GaugeFace;
class LinkIcon;

// `KD`: the analog gauge. A white panel whose image `KD1` shows the scale, drawn at `KD1`'s size
// each time the scale is drawn, with the needle over it. The geometry follows the panel's current
// size. The panel also carries the link icons `CONok` / `CONokN` and the over-limit banner `oltext`.
class AnalogGauge : public BevelPanel {
public:
    // `inputs` is asked for the reading state and limit settings at every KDsetup and KDrun.
    explicit AnalogGauge(std::function<GaugeInputs()> inputs, QWidget *parent = nullptr);

    // Draws the scale afresh (the argument has no effect). The needle is not redrawn: it comes
    // back with the next KDrun. A scale the same as one of the last two is shown again, not drawn.
    void KDsetup(std::int32_t mode);
    // Moves the needle: the old one goes, the new one is drawn over the scale.
    void KDrun(std::int32_t position);

    // The "OL !!" banner of the limit alarm.
    void setOltextVisible(bool visible);
    // The link icons: `CONok` while frames arrive, `CONokN` once they stop.
    void showCONok();
    void showCONokN();

    // What the drawing surface shows, scale and needle, in the screen's pixels; null until the
    // gauge first draws.
    QImage surface() const;
    GaugePoint NeedleTip() const { return m_needle.tip; }
    GaugePoint NeedleBase() const { return m_needle.base; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void describeLimitMarks();
    void nameReading();
    void placeChildren();

    // What a scale is planned from: the panel's size and the inputs.
    struct ScaleInputs {
        int width;
        int height;
        GaugeInputs inputs;
        bool operator==(const ScaleInputs &) const = default;
    };

    std::function<GaugeInputs()> m_inputs;
    RecentFew<ScaleInputs, ScalePlan, 2> m_plans;
    Needle m_needle;  // (0, 0) to (0, 0) until the first KDrun
    GaugeFace *m_face;  // KD1
    QLabel *m_oltext;
    LinkIcon *m_conOk;
    LinkIcon *m_conOkN;
    NeedlePlacement m_shownPlacement{{}, -1, -1};
};

} // namespace kx::display
