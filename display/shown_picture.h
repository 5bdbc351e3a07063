// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace kx::display {

// A picture the meter turns on and off many times a second (an LCD element, the link icon). It
// stays a visible widget and draws itself only while shown: hiding and showing a widget makes
// the toolkit ask the X server where the pointer is and lay out the parent again, on every frame.
// To the accessibility bus it is invisible while not shown, as a hidden widget would be.
class ShownPicture : public QWidget {
public:
    // FILLS_ITS_SQUARE: while shown, the picture covers its whole rectangle, so nothing under it
    // is drawn; while not shown, what lies under it is.
    explicit ShownPicture(bool fillsItsSquare, QWidget *parent = nullptr);

    bool isShown() const { return m_shown; }
    void setShown(bool shown);

protected:
    void paintEvent(QPaintEvent *event) final;
    // Draws the picture; called only while shown.
    virtual void paintPicture(QPainter &painter) = 0;

private:
    bool m_fillsItsSquare;
    bool m_shown = false;
};

} // namespace kx::display
