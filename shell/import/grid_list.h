#pragma once
// The import preview table: rows of file values, no header, the current row
// drawn across the whole width, and vertical grid lines between columns.
#include <QTableWidget>

class CGridListCtrl : public QTableWidget {
public:
    explicit CGridListCtrl(QWidget *parent = nullptr);
    // Removes all rows and columns.
    void Clear();

protected:
    void paintEvent(QPaintEvent *event) override;
};
