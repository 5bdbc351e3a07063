// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_grid_view.h"

#include "log/log_grid_cell_pictures.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace kx::log {

namespace {

struct MoveKey {
    int key;
    LogGridView::Move move;
};

// Whole rows are selected, so Home and End go to the first and last record, as with Ctrl.
constexpr MoveKey kMoveKeys[] = {
    {Qt::Key_Up, LogGridView::Move::Up},         {Qt::Key_Down, LogGridView::Move::Down},
    {Qt::Key_PageUp, LogGridView::Move::PageUp}, {Qt::Key_PageDown, LogGridView::Move::PageDown},
    {Qt::Key_Home, LogGridView::Move::First},    {Qt::Key_End, LogGridView::Move::Last},
};

// The record indicator: a narrow row header that marks the current row. Its size is fixed, so a
// new row never makes it measure the texts of other rows.
class RecordIndicator : public QHeaderView {
public:
    explicit RecordIndicator(QTableView *view)
        : QHeaderView(Qt::Vertical, view)
        , m_view(view)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
    }

    QSize sizeHint() const override { return {kIndicatorWidth, defaultSectionSize()}; }

protected:
    // The record numbers are for the accessibility bus; the indicator draws only its arrow.
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        option->text.clear();
    }

    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // The style leaves the painter clipped to the section's text, which is empty here.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        if (logicalIndex != m_view->currentIndex().row())
            return;
        const QPointF c = QRectF(rect).center();
        const qreal h = rect.height() / 4.0;
        const QPointF arrow[] = {{c.x() - h / 2, c.y() - h}, {c.x() + h / 2, c.y()}, {c.x() - h / 2, c.y() + h}};
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(palette().color(QPalette::WindowText));
        painter->setPen(Qt::NoPen);
        painter->drawPolygon(arrow, 3);
        painter->restore();
    }

private:
    static constexpr int kIndicatorWidth = 12;
    QTableView *m_view;
};

// The title row: a title wider than its column ("DC/AC" in the four-digit window's 37 pixels)
// ends in an ellipsis instead of being cut at both sides; the model gives the whole title as its
// tooltip and to the accessibility bus.
class ColumnTitles : public QHeaderView {
public:
    explicit ColumnTitles(QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // A title may run into the section's margins, centred, but not over its lines.
        const int room = sectionSize(logicalIndex) - 2;
        option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, room);
    }
};

} // namespace

LogGridView::LogGridView(LogGridRows *rows, const GridWidths &widths, QWidget *parent)
    : QTableView(parent)
{
    setModel(rows);
    setItemDelegate(new LogGridCellPictures(this));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab goes on to the next control: walking the cells of the rows in sight never ends.
    setTabKeyNavigation(false);
    setShowGrid(true);
    // Narrow columns clip their text rather than hide it behind an ellipsis.
    setTextElideMode(Qt::ElideNone);
    // Regular, whatever the window's bold default.
    QFont arial(QStringLiteral("Arial"), 9);
    arial.setBold(false);
    setFont(arial);
    QPalette look = palette();
    look.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    look.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    // Highlighted even while another control has the focus.
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
        look.setColor(QPalette::Inactive, role, look.color(QPalette::Active, role));
    setPalette(look);

    auto *indicator = new RecordIndicator(this);
    setVerticalHeader(indicator);
    indicator->setDefaultSectionSize(fontMetrics().height() + 4);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, indicator,
            [indicator] { indicator->viewport()->update(); });
    auto *columns = new ColumnTitles(this);
    setHorizontalHeader(columns);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setHighlightSections(false);
    for (int c = 0; c < LogGridRows::ColumnCount; ++c)
        setColumnWidth(c, widths[std::size_t(c)]);
}

int LogGridView::rowsInSight() const
{
    return std::max(1, viewport()->height() / verticalHeader()->defaultSectionSize());
}

void LogGridView::announceCurrent()
{
    const QModelIndex current = currentIndex();
    if (!QAccessible::isActive() || !current.isValid())
        return;
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface *cells = table ? table->tableInterface() : nullptr;
    QAccessibleInterface *cell = cells ? cells->cellAt(current.row(), current.column()) : nullptr;
    if (!cell)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(table->indexOfChild(cell));
    QAccessible::updateAccessibility(&event);
}

void LogGridView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (index.isValid())
        emit rowInSightRequested(index.row());
    // What is left is the column: the rows stay where the grid put them.
    QTableView::scrollTo(index, hint);
}

void LogGridView::keyPressEvent(QKeyEvent *event)
{
    const auto found = std::find_if(std::begin(kMoveKeys), std::end(kMoveKeys),
                                    [event](const MoveKey &k) { return k.key == event->key(); });
    if (found == std::end(kMoveKeys)) {
        QTableView::keyPressEvent(event);
        return;
    }
    emit moveRequested(found->move);
    event->accept();
}

void LogGridView::wheelEvent(QWheelEvent *event)
{
    const QPoint turn = event->angleDelta();
    const bool alongTheLog = std::abs(turn.y()) >= std::abs(turn.x()) && !(event->modifiers() & Qt::AltModifier);
    if (m_logBar && alongTheLog)
        QCoreApplication::sendEvent(m_logBar, event);
    else
        QTableView::wheelEvent(event);
}

bool LogGridView::viewportEvent(QEvent *event)
{
    const bool handled = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        emit sightResized();
    return handled;
}

void LogGridView::moveRowsUp(int rows)
{
    if (rows <= 0)
        return;
    m_rowsMovedUp = rows;
    viewport()->scroll(0, -rows * verticalHeader()->defaultSectionSize());
}

void LogGridView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    const int moved = std::exchange(m_rowsMovedUp, 0);
    if (moved == 0) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // The rows moved up show the records they now hold, but for the last row drawn before the move,
    // which may have been cut by the bottom edge: from there down the rows are drawn again. The
    // highlight moved with its row, so the row it was carried to is drawn again too.
    const int from = std::max(model()->rowCount() - 1 - moved, 0);
    viewport()->update(0, rowViewportPosition(from), viewport()->width(), viewport()->height());
    updateRow(currentIndex().row() - moved);
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
        event.setFirstRow(topLeft.row());
        event.setFirstColumn(topLeft.column());
        event.setLastRow(bottomRight.row());
        event.setLastColumn(bottomRight.column());
        QAccessible::updateAccessibility(&event);
    }
}

void LogGridView::updateRow(int row)
{
    if (row >= 0 && row < model()->rowCount())
        viewport()->update(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
}

void LogGridView::updateGeometries()
{
    QTableView::updateGeometries();
    // The view's model holds only rows in sight, and a partly shown last row must not let the
    // view scroll itself: the grid scrolls by moving its window.
    verticalScrollBar()->setRange(0, 0);
}

QItemSelectionModel::SelectionFlags LogGridView::selectionCommand(const QModelIndex &index, const QEvent *) const
{
    // A click or key never takes the highlight off the row it lands on (Ctrl+click would).
    return index.isValid() ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                           : QItemSelectionModel::NoUpdate;
}

} // namespace kx::log
