// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/exclusive_toggle_group.h"

#include <QAbstractButton>

namespace kx::link {

ExclusiveToggleGroup::ExclusiveToggleGroup(QObject *parent)
    : QObject(parent)
{
}

void ExclusiveToggleGroup::add(QAbstractButton *button)
{
    // Checkable, so that a click leaves the button down and `down` in the click handler is its new
    // state.
    button->setCheckable(true);
    m_buttons.push_back(button);
    // A click that raises a button that was down reports false and leaves the other buttons as
    // they are.
    connect(button, &QAbstractButton::clicked, this, [this, button](bool down) {
        if (down)
            pressed(button);
    });
}

void ExclusiveToggleGroup::pressed(QAbstractButton *button)
{
    // Unchecking from code emits no `clicked`, so no raised button's action runs.
    for (QAbstractButton *other : m_buttons)
        if (other != button)
            other->setChecked(false);
}

} // namespace kx::link
