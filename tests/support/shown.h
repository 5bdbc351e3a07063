// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/shown_picture.h"

namespace kx::test {

// Whether an LCD element or a link icon is drawn: they are turned on and off as pictures, not
// shown and hidden as widgets.
inline bool isShown(const QWidget *widget)
{
    const auto *picture = dynamic_cast<const display::ShownPicture *>(widget);
    return picture && picture->isShown();
}

} // namespace kx::test
