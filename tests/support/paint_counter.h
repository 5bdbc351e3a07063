// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QWidget>

#include <algorithm>
#include <numeric>
#include <vector>

namespace kx::test {

// Counts the paint events the application's widgets receive, each for the nearest of the given
// parts it lies in (the part itself or one of its children), or as elsewhere, and the pixels they
// paint. A part inside another part counts for itself alone.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(std::vector<const QWidget *> parts)
        : m_parts(std::move(parts))
        , m_counts(m_parts.size(), 0)
        , m_areas(m_parts.size(), 0)
        , m_bounds(m_parts.size())
    {
        qApp->installEventFilter(this);
    }
    ~PaintCounter() override { qApp->removeEventFilter(this); }

    int of(const QWidget *part) const { return at(m_counts, part); }
    // The pixels the paint events of the part covered, a pixel as often as it was painted.
    long areaOf(const QWidget *part) const { return at(m_areas, part); }
    // The rectangle bounding all that the paint events of the part covered, in its coordinates.
    QRect boundsOf(const QWidget *part) const { return at(m_bounds, part); }
    int elsewhere() const { return m_elsewhere; }
    int total() const { return std::accumulate(m_counts.begin(), m_counts.end(), m_elsewhere); }
    void reset()
    {
        std::fill(m_counts.begin(), m_counts.end(), 0);
        std::fill(m_areas.begin(), m_areas.end(), 0);
        std::fill(m_bounds.begin(), m_bounds.end(), QRect());
        m_elsewhere = 0;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        const auto *painted = static_cast<const QWidget *>(watched);
        for (const QWidget *w = painted; w; w = w->parentWidget()) {
            const auto found = std::find(m_parts.begin(), m_parts.end(), w);
            if (found != m_parts.end()) {
                const auto i = std::size_t(found - m_parts.begin());
                ++m_counts[i];
                const QPoint inPart = painted->mapTo(w, QPoint());
                for (const QRect &r : static_cast<const QPaintEvent *>(event)->region()) {
                    m_areas[i] += long(r.width()) * r.height();
                    m_bounds[i] |= r.translated(inPart);
                }
                return false;
            }
        }
        ++m_elsewhere;
        return false;
    }

private:
    template <typename T>
    T at(const std::vector<T> &values, const QWidget *part) const
    {
        const auto found = std::find(m_parts.begin(), m_parts.end(), part);
        return found == m_parts.end() ? T() : values[std::size_t(found - m_parts.begin())];
    }

    std::vector<const QWidget *> m_parts;
    std::vector<int> m_counts;
    std::vector<long> m_areas;
    std::vector<QRect> m_bounds;
    int m_elsewhere = 0;
};

} // namespace kx::test
