// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/accessible_buttons.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The accessibility bus's action, the mouse and the keyboard run the same click: a control whose
// behaviour is bound to `clicked` never shows a state the program is not in.
TEST(AccessibleButtons, EveryActionClicksAsTheMouseDoes)
{
    // Called first in each test, before any interface is queried.
    kx::display::installButtonAccessibility();
    const struct {
        const char *kind;
        std::function<QAbstractButton *()> make;
        QString action;
        bool checkedAfter;
    } cases[] = {
        {"toggle button", [] { auto *b = new QPushButton("COM Connect"); b->setCheckable(true); return b; },
         QAccessibleActionInterface::toggleAction(), true},
        {"check box", [] { return new QCheckBox("SetMax:"); }, QAccessibleActionInterface::toggleAction(), true},
        {"push button", [] { return new QPushButton("EXIT"); }, QAccessibleActionInterface::pressAction(), false},
    };
    for (const auto &c : cases) {
        // The button made by the case is owned here and deleted at the end of each pass.
        std::unique_ptr<QAbstractButton> button(c.make());
        button->show();
        QSignalSpy clicks(button.get(), &QAbstractButton::clicked);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button.get());
        ASSERT_NE(face, nullptr) << c.kind;
        QAccessibleActionInterface *actions = face->actionInterface();
        ASSERT_NE(actions, nullptr) << c.kind;
        EXPECT_TRUE(actions->actionNames().contains(c.action)) << c.kind;
        actions->doAction(c.action);
        // QSignalSpy::wait counts only emissions after it starts, so this passes only when the
        // click arrives after doAction has returned, delivered by the event loop.
        EXPECT_TRUE(clicks.wait(1000)) << c.kind << ": no click";
        // Exactly one click: the action must not also click a second time directly.
        EXPECT_EQ(clicks.size(), 1) << c.kind;
        EXPECT_EQ(button->isChecked(), c.checkedAfter) << c.kind;
        // The interface's checked state must follow the button's: the toggle button and check box
        // end checked, the push button does not.
        EXPECT_EQ(face->state().checked, c.checkedAfter) << c.kind;

        // A disabled control does nothing, whichever door.
        button->setEnabled(false);
        actions->doAction(c.action);
        // 200 ms gives a queued click time to arrive, so a click on the disabled control would
        // show in the count.
        QTest::qWait(200);
        EXPECT_EQ(clicks.size(), 1) << c.kind;
    }
}

TEST(AccessibleButtons, ReadAsWhatTheyAreWhenTheyBecomeIt)
{
    kx::display::installButtonAccessibility();
    QPushButton button("&Read");
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&button);
    EXPECT_EQ(face->role(), QAccessible::Button);
    // The name leaves out the & that marks the mnemonic.
    EXPECT_EQ(face->text(QAccessible::Name), "Read");
    button.setCheckable(true);
    // The interface taken before setCheckable must now report a check box, and toggle must be its
    // first action.
    EXPECT_EQ(face->role(), QAccessible::CheckBox);
    EXPECT_TRUE(face->state().checkable);
    EXPECT_EQ(face->actionInterface()->actionNames().first(), QAccessibleActionInterface::toggleAction());
}

} // namespace
