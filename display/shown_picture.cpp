// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/shown_picture.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <mutex>

namespace kx::display {

namespace {

class ShownPictureInterface : public QAccessibleWidget {
public:
    explicit ShownPictureInterface(ShownPicture *picture)
        : QAccessibleWidget(picture, QAccessible::Graphic)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (!static_cast<const ShownPicture *>(object())->isShown())
            state.invisible = true;
        return state;
    }
};

QAccessibleInterface *shownPictureInterface(const QString &, QObject *object)
{
    if (auto *picture = dynamic_cast<ShownPicture *>(object))
        return new ShownPictureInterface(picture);
    return nullptr;
}

} // namespace

ShownPicture::ShownPicture(bool fillsItsSquare, QWidget *parent)
    : QWidget(parent)
    , m_fillsItsSquare(fillsItsSquare)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(shownPictureInterface); });
}

void ShownPicture::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    setAttribute(Qt::WA_OpaquePaintEvent, m_fillsItsSquare && shown);
    update();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.invisible = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void ShownPicture::paintEvent(QPaintEvent *)
{
    if (!m_shown)
        return;
    QPainter painter(this);
    paintPicture(painter);
}

} // namespace kx::display
