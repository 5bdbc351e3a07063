#pragma once

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <numeric>
#include <vector>

namespace kx::test {

// Counts the paint events the application's widgets receive, each for the nearest of the given
// parts it lies in (the part itself or one of its children), or as elsewhere. A part inside
// another part counts for itself alone.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(std::vector<const QWidget *> parts)
        : m_parts(std::move(parts))
        , m_counts(m_parts.size(), 0)
    {
        qApp->installEventFilter(this);
    }
    ~PaintCounter() override { qApp->removeEventFilter(this); }

    int of(const QWidget *part) const
    {
        const auto found = std::find(m_parts.begin(), m_parts.end(), part);
        return found == m_parts.end() ? 0 : m_counts[std::size_t(found - m_parts.begin())];
    }
    int elsewhere() const { return m_elsewhere; }
    int total() const { return std::accumulate(m_counts.begin(), m_counts.end(), m_elsewhere); }
    void reset()
    {
        std::fill(m_counts.begin(), m_counts.end(), 0);
        m_elsewhere = 0;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        for (const QWidget *w = static_cast<const QWidget *>(watched); w; w = w->parentWidget()) {
            const auto found = std::find(m_parts.begin(), m_parts.end(), w);
            if (found != m_parts.end()) {
                ++m_counts[std::size_t(found - m_parts.begin())];
                return false;
            }
        }
        ++m_elsewhere;
        return false;
    }

private:
    std::vector<const QWidget *> m_parts;
    std::vector<int> m_counts;
    int m_elsewhere = 0;
};

} // namespace kx::test
