// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/gauge_scale_picture.h"

#include <QPainter>

namespace kx::display {

namespace {

constexpr int kMarkPenWidth = 2;
constexpr int kDotPenWidth = 4;
const QColor kGaugeWhite(255, 255, 255);

QColor colourOf(ScaleColour colour)
{
    static const QColor colours[] = {QColor(0, 0, 0), QColor(255, 0, 0), kGaugeWhite};
    return colours[static_cast<std::size_t>(colour)];
}

// The 8-point system sans serif the scale's labels have always used.
QFont labelFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// The ellipse of a mark or dot: the box from `at` to `at` + (2, 2), outlined with a pen so wide
// that it shows as a solid blob.
void drawBlob(QPainter &painter, GaugePoint at, const QColor &colour, int penWidth)
{
    painter.setPen(QPen(colour, penWidth));
    painter.setBrush(colour);
    painter.drawEllipse(QRect(at.x, at.y, 2, 2));
}

// The major marks, the labels (black on white), then the fine dots.
void paintScale(QPainter &painter, const ScalePlan &plan)
{
    for (const ScaleMark &mark : plan.marks)
        drawBlob(painter, mark.at, colourOf(mark.colour), kMarkPenWidth);

    painter.setFont(labelFont());
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(kGaugeWhite);
    const int ascent = painter.fontMetrics().ascent();
    for (const ScaleLabel &label : plan.labels)
        painter.drawText(QPoint(label.topLeft.x, label.topLeft.y + ascent),
                         QString::fromLatin1(label.text.data(), qsizetype(label.text.size())));
    painter.setBackgroundMode(Qt::TransparentMode);

    for (const ScaleDot &dot : plan.dots)
        drawBlob(painter, dot.at, colourOf(dot.red ? ScaleColour::Red : ScaleColour::Black), kDotPenWidth);
}

} // namespace

QPixmap GaugeScalePictures::picture(const ScalePlan &plan, QSize size, qreal ratio)
{
    return m_pictures.get({plan, size, ratio}, [&] {
        QPixmap pixmap(size * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(kGaugeWhite);
        QPainter painter(&pixmap);
        paintScale(painter, plan);
        painter.end();
        return pixmap;
    });
}

} // namespace kx::display
