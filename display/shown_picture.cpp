// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/shown_picture.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <mutex>

namespace kx::display {

namespace {

// Reports the picture as a graphic whose visibility follows isShown(), not the widget's own
// visibility, which stays hidden for a parent-drawn picture.
class ShownPictureInterface : public QAccessibleWidget {
public:
    explicit ShownPictureInterface(ShownPicture *picture)
        : QAccessibleWidget(picture, QAccessible::Graphic)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // On screen only while shown and the widget that puts it on screen is visible; offscreen
        // is set from the same test only for a parent-drawn picture.
        const bool onScreen = picture().isShown() && placeOnScreen().isVisible();
        state.invisible = !onScreen;
        if (picture().drawnByItsParent())
            state.offscreen = !onScreen;
        return state;
    }

    QRect rect() const override
    {
        // A parent-drawn picture's widget is hidden, so its rectangle is worked out from its place
        // and size while the parent is visible.
        if (!picture().drawnByItsParent())
            return QAccessibleWidget::rect();
        if (!placeOnScreen().isVisible())
            return {};
        return {picture().mapToGlobal(QPoint(0, 0)), picture().size()};
    }

private:
    const ShownPicture &picture() const { return *static_cast<const ShownPicture *>(object()); }
    // The widget that puts the picture on screen: itself, or the parent that draws it.
    const QWidget &placeOnScreen() const
    {
        if (picture().drawnByItsParent())
            return *picture().parentWidget();
        return picture();
    }
};

QAccessibleInterface *shownPictureInterface(const QString &, QObject *object)
{
    // The factory is asked for every object; null for anything else leaves it to the other
    // factories.
    if (auto *picture = dynamic_cast<ShownPicture *>(object))
        return new ShownPictureInterface(picture);
    return nullptr;
}

} // namespace

ShownPicture::ShownPicture(Drawn drawn, QWidget *parent)
    : QWidget(parent)
    , m_drawn(drawn)
{
    // Installed once per process, at the first picture made, however many pictures follow.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(shownPictureInterface); });
    if (drawnByItsParent())
        setVisible(false);
}

void ShownPicture::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (drawnByItsParent()) {
        // Only the parent's area under the picture is repainted; the hidden widget gets no paint
        // event.
        parentWidget()->update(geometry());
    } else {
        // Opaque only while shown: when not shown, paintEvent draws nothing and the parent must
        // show through.
        setAttribute(Qt::WA_OpaquePaintEvent, shown);
        update();
    }
    if (QAccessible::isActive()) {
        // Only the invisible flag is named as changed; a listener reads its new value from
        // state().
        QAccessible::State changed;
        changed.invisible = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void ShownPicture::paintOn(QPainter &painter)
{
    if (!m_shown)
        return;
    painter.save();
    // paintPicture uses the widget's own coordinates, so the parent's painter is moved to the
    // widget's place and restored afterwards.
    painter.translate(pos());
    paintPicture(painter);
    painter.restore();
}

void ShownPicture::paintEvent(QPaintEvent *)
{
    if (!m_shown)
        return;
    QPainter painter(this);
    paintPicture(painter);
}

} // namespace kx::display
