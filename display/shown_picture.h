// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace kx::display {

// A picture the meter turns on and off many times a second (an LCD element, the link icon). It is
// never hidden and shown as a widget: that makes the toolkit ask the X server where the pointer
// is and lay out the parent again, on every frame. To the accessibility bus it is invisible while
// not shown, as a hidden widget would be.
class ShownPicture : public QWidget {
public:
    enum class Drawn {
        // A visible widget that draws itself while shown; while shown it covers its whole
        // rectangle, so nothing under it is drawn.
        ByItselfOverItsSquare,
        // Drawn by its parent's paint (`paintOn`): an LCD element. The widget itself stays hidden,
        // so a paint of the parent sends no paint event to each element it covers, shown or not;
        // it is there for its name, its place and the accessibility bus.
        ByItsParent,
    };

    explicit ShownPicture(Drawn drawn, QWidget *parent = nullptr);

    bool isShown() const { return m_shown; }
    void setShown(bool shown);
    bool drawnByItsParent() const { return m_drawn == Drawn::ByItsParent; }
    // For the parent's paint: draws the picture at its place, if shown.
    void paintOn(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) final;
    // Draws the picture in the widget's own coordinates; called only while shown.
    virtual void paintPicture(QPainter &painter) = 0;

private:
    Drawn m_drawn;
    bool m_shown = false;
};

} // namespace kx::display
