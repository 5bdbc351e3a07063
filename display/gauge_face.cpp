// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/gauge_face.h"

#include "display/rect_by_rect.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kx::display {

namespace {

constexpr int kNeedleWidth = 2;
// Half the pen, its round cap and a pixel of rasterisation on each side of the needle's line.
constexpr int kNeedleMargin = 3;
// A slanted needle is covered by strips this tall, each as wide as the needle's run through it.
constexpr int kStripHeight = 16;
const QColor kGaugeWhite(255, 255, 255);

QPointF toPoint(GaugePoint p)
{
    return {qreal(p.x), qreal(p.y)};
}

// The part of LINE inside BOUNDS (Liang-Barsky), or a null line when it misses them.
QLineF clippedTo(const QLineF &line, const QRectF &bounds)
{
    qreal enter = 0;
    qreal leave = 1;
    const qreal dx = line.dx();
    const qreal dy = line.dy();
    const struct {
        qreal p;
        qreal q;
    } edges[] = {{-dx, line.x1() - bounds.left()},
                 {dx, bounds.right() - line.x1()},
                 {-dy, line.y1() - bounds.top()},
                 {dy, bounds.bottom() - line.y1()}};
    for (const auto &edge : edges) {
        if (edge.p == 0) {
            if (edge.q < 0)
                return {};
            continue;
        }
        const qreal t = edge.q / edge.p;
        if (edge.p < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    if (enter > leave)
        return {};
    return {line.pointAt(enter), line.pointAt(leave)};
}

} // namespace

GaugeFace::GaugeFace(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KD1"));
    setAccessibleName(QStringLiteral("Gauge scale"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GaugeFace::showScale(const ScalePlan &plan)
{
    // The pictures are kept by plan and size: the same picture is the same scale, shown already.
    const QPixmap picture = m_pictures.picture(plan, size(), devicePixelRatioF());
    m_plan = plan;
    m_scaleSize = size();
    if (picture.cacheKey() == m_scale.cacheKey())
        return;
    m_scale = picture;
    update();
}

void GaugeFace::showNeedle(const Needle &needle)
{
    if (m_needleShown && needle == m_needle)
        return;
    QRegion dirty = needleRegion(needle);
    if (m_needleShown)
        dirty += needleRegion(m_needle);
    m_needle = needle;
    m_needleShown = true;
    update(dirty);
}

void GaugeFace::hideNeedle()
{
    if (!m_needleShown)
        return;
    m_needleShown = false;
    update(needleRegion(m_needle));
}

bool GaugeFace::stretched() const
{
    return !m_scaleSize.isEmpty() && m_scaleSize != size();
}

QRegion GaugeFace::needleRegion(const Needle &needle) const
{
    if (stretched())
        return rect();
    const double x1 = needle.tip.x;
    const double y1 = needle.tip.y;
    const double x2 = needle.base.x;
    const double y2 = needle.base.y;
    const auto xAt = [&](double y) {
        return y1 == y2 ? x1 : x1 + std::clamp((y - y1) / (y2 - y1), 0.0, 1.0) * (x2 - x1);
    };
    const double top = std::max(std::min(y1, y2) - kNeedleMargin, 0.0);
    const double bottom = std::min(std::max(y1, y2) + kNeedleMargin, double(height() - 1));
    QRegion region;
    for (int y = int(top); y <= int(bottom); y += kStripHeight) {
        const int last = std::min(y + kStripHeight - 1, int(bottom));
        double left = xAt(y - kNeedleMargin);
        double right = xAt(last + kNeedleMargin);
        if (y1 == y2) {
            left = x1;
            right = x2;
        }
        if (left > right)
            std::swap(left, right);
        const QRect strip(QPoint(int(std::floor(left)) - kNeedleMargin, y),
                          QPoint(int(std::ceil(right)) + kNeedleMargin, last));
        region += strip & rect();
    }
    return region;
}

void GaugeFace::paintFace(QPainter &painter, const QRegion &region)
{
    if (m_scale.isNull()) {
        painter.fillRect(region.boundingRect(), kGaugeWhite);
    } else if (stretched()) {
        painter.drawPixmap(rect(), m_scale);
        painter.scale(qreal(width()) / m_scaleSize.width(), qreal(height()) / m_scaleSize.height());
    } else {
        const qreal ratio = m_scale.devicePixelRatio();
        drawRectByRect(painter, region, [&](const QRect &r) {
            painter.drawPixmap(r, m_scale, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
        });
    }
    if (m_needleShown) {
        // Only the part on the face is stroked, not the way down to the base far below it. On a
        // screen of more pixels than points the pen is wide, and stroked without antialiasing it
        // leaves a notch where a nearly upright needle steps a pixel aside.
        const QSizeF surface = stretched() ? QSizeF(m_scaleSize) : QSizeF(size());
        const QLineF needle = clippedTo(QLineF(toPoint(m_needle.tip), toPoint(m_needle.base)),
                                        QRectF(QPointF(), surface).adjusted(-kNeedleMargin, -kNeedleMargin,
                                                                            kNeedleMargin, kNeedleMargin));
        if (!needle.isNull()) {
            painter.setRenderHint(QPainter::Antialiasing, painter.device()->devicePixelRatioF() > 1);
            painter.setPen(QPen(Qt::black, kNeedleWidth, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(needle);
        }
    }
}

void GaugeFace::paintEvent(QPaintEvent *event)
{
    // Moved to a screen of another pixel ratio: the same scale, sharp on that screen.
    if (!m_scale.isNull() && m_scale.devicePixelRatio() != devicePixelRatioF())
        m_scale = m_pictures.picture(m_plan, m_scaleSize, devicePixelRatioF());
    QPainter painter(this);
    paintFace(painter, event->region());
}

QImage GaugeFace::picture()
{
    if (m_scale.isNull() && !m_needleShown)
        return {};
    QImage image(size() * devicePixelRatioF(), QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatioF());
    render(&image);
    return image;
}

} // namespace kx::display
