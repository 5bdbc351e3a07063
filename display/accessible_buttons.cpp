// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/accessible_buttons.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QKeySequence>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace kx::display {

namespace {

QString withoutMnemonic(QString text)
{
    // "&&" stands for a literal ampersand; a single one marks the next letter.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char('&'))
            text.remove(i, 1);
    return text;
}

QAccessible::Role roleOf(const QAbstractButton &button)
{
    if (qobject_cast<const QRadioButton *>(&button))
        return QAccessible::RadioButton;
    // A push button that stays down reads as what it is: something ticked or not.
    if (qobject_cast<const QCheckBox *>(&button) || button.isCheckable())
        return QAccessible::CheckBox;
    return QAccessible::Button;
}

class ClickingButton : public QAccessibleWidget {
public:
    explicit ClickingButton(QAbstractButton *button)
        : QAccessibleWidget(button)
    {
    }

    // Asked each time: a button may become checkable after the bus first saw it.
    QAccessible::Role role() const override { return roleOf(*button()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            if (const QString name = widget()->accessibleName(); !name.isEmpty())
                return name;
            return withoutMnemonic(button()->text());
        case QAccessible::Accelerator:
            return QKeySequence::mnemonic(button()->text()).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const QAbstractButton *b = button();
        s.pressed = b->isDown();
        if (b->isCheckable()) {
            s.checkable = true;
            s.checked = b->isChecked();
            if (const auto *box = qobject_cast<const QCheckBox *>(b); box && box->checkState() == Qt::PartiallyChecked)
                s.checkStateMixed = true;
        }
        if (const auto *push = qobject_cast<const QPushButton *>(b))
            s.defaultButton = push->isDefault();
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << (button()->isCheckable() ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }

    // Both doors lead to a click: the button changes its state and runs its action, and the group
    // it belongs to raises the others, exactly as for the mouse. The click comes from the event
    // loop, so the caller on the bus gets its answer even when the action opens a box.
    void doAction(const QString &actionName) override
    {
        if (!widget()->isEnabled())
            return;
        if (actionName == pressAction() || actionName == toggleAction())
            button()->animateClick();
        else
            QAccessibleWidget::doAction(actionName);
    }

    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        if (actionName == pressAction() || actionName == toggleAction()) {
            const QKeySequence key = QKeySequence::mnemonic(button()->text());
            if (!key.isEmpty())
                return {key.toString(QKeySequence::NativeText)};
        }
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

QAccessibleInterface *buttonInterface(const QString &, QObject *object)
{
    auto *button = qobject_cast<QAbstractButton *>(object);
    if (!button)
        return nullptr;
    // Buttons that open a menu keep the toolkit's interface, whose action shows the menu.
    if (const auto *push = qobject_cast<QPushButton *>(button); push && push->menu())
        return nullptr;
    if (const auto *tool = qobject_cast<QToolButton *>(button); tool && tool->menu())
        return nullptr;
    return new ClickingButton(button);
}

} // namespace

void installButtonAccessibility()
{
    // Installed factories are asked before the toolkit's own, most recent first; installing the
    // same one twice keeps one.
    QAccessible::installFactory(buttonInterface);
}

} // namespace kx::display
