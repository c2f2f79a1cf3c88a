/*
 * Shows rows of values as a read-only table and draws the column lines itself, because the
 * built-in grid, which would also rule the rows, is off.
 */
#include "shell/import/grid_list.h"

#include <QHeaderView>
#include <QPainter>

CGridListCtrl::CGridListCtrl(QWidget *parent) : QTableWidget(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

void CGridListCtrl::Clear() {
    clearContents();
    setRowCount(0);
    setColumnCount(0);
}

void CGridListCtrl::paintEvent(QPaintEvent *event) {
    QTableWidget::paintEvent(event);
    if (columnCount() == 0)
        return;
    // Cells are drawn on the viewport, not on the widget, and the column positions used below
    // already include scrolling.
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Mid));
    int bottom = viewport()->height();
    // Lines stop under the last row; an empty table with columns has them down to the bottom.
    if (rowCount() > 0) {
        const int last = rowViewportPosition(rowCount() - 1) + rowHeight(rowCount() - 1);
        bottom = std::min(bottom, last);
    }
    for (int c = 0; c < columnCount(); ++c) {
        const int x = columnViewportPosition(c) + columnWidth(c) - 1;
        if (x > viewport()->width())
            break;
        painter.drawLine(x, 0, x, bottom);
    }
}
