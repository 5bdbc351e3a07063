// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/shown_picture.h"

namespace kx::display {

// The 25 x 24 link picture: a computer beside a meter, joined by a cable, on the gauge's white.
// `CONok` has both screens lit white (frames arrive); `CONokN` has them dark.
class LinkIcon : public ShownPicture {
public:
    LinkIcon(bool screensLit, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {25, 24}; }

protected:
    void paintPicture(QPainter &painter) override;

private:
    bool m_screensLit;
};

} // namespace kx::display
