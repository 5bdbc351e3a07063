// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/lcd_panel.h"

#include "display/lcd_element_view.h"
#include "display/lcd_readout.h"
#include "display/rect_by_rect.h"

#include <QPaintEvent>
#include <QPainter>

namespace kx::display {

namespace {

const QColor kLcdBackground(0xE8, 0xE8, 0xE8);

} // namespace

LcdPanel::LcdPanel(LcdBuild build, QWidget *parent)
    : BevelPanel(kLcdBackground, true, parent)
    , m_build(build)
{
    setObjectName(QStringLiteral("Panel1"));
    resize(lcdPanelSize(build));
    // An element with no place in this build gets no view and no slot, so render and paintEvent
    // never see it. The views are Qt children of the panel.
    for (const LcdElementRow &row : lcdElementRows()) {
        const std::optional<LcdPlace> place = row.placeIn(build);
        if (!place)
            continue;
        auto *view = new LcdElementView(row, *place, this);
        // The slot stores the element's digit, if any, so render does not search for it on every
        // frame.
        m_slots.push_back({row.element, lcdDigitOf(row.element), view});
    }
    // As the window opens: the sign and the layout's digits.
    render(meter::LcdModel());
}

void LcdPanel::render(const meter::LcdModel &model)
{
    // A new slot starts hidden with glyph 0, so the first render touches exactly the elements the
    // model shows or gives a glyph.
    bool changed = false;
    for (Slot &slot : m_slots) {
        const bool shown = model.shown(slot.element);
        if (shown != slot.shown) {
            slot.shown = shown;
            slot.view->setShown(shown);
            changed = true;
        }
        if (slot.digit) {
            const std::string_view caption = model.caption(*slot.digit);
            // Only a caption's first character is drawn, and an empty caption blanks the digit.
            const char glyph = caption.empty() ? 0 : caption.front();
            if (glyph != slot.glyph) {
                slot.glyph = glyph;
                slot.view->setGlyph(glyph);
                changed = true;
            }
        }
    }
    if (changed) {
        const QString readout = lcdReadout(model, m_build);
        if (readout != accessibleName())
            setAccessibleName(readout);
    }
}

void LcdPanel::paintEvent(QPaintEvent *event)
{
    // The bevel and background are painted first so the elements land on top.
    BevelPanel::paintEvent(event);
    QPainter painter(this);
    for (const Slot &slot : m_slots)
        drawRectByRect(painter, event->region() & slot.view->geometry(), [&](const QRect &) {
            slot.view->paintOn(painter);
        });
}

} // namespace kx::display
