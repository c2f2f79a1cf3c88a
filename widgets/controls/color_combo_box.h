#pragma once
// A drop-down list of the sixteen named colours, each drawn as a swatch and
// its name. A colour that is none of the sixteen selects nothing, so a field
// in an unlisted colour is never shown as one it does not have.
#include "platform/win_types.h"

#include <QComboBox>

class QPainter;

class CColorComboBox : public QComboBox {
  public:
    explicit CColorComboBox(int id, QWidget *parent = nullptr);

    // Adds the sixteen names once, each with its colour as item data.
    void FillColors();
    // Selects the first item of this colour; no item when none has it.
    void SelectColor(COLORREF cr);
    // The selected colour; black when nothing is selected.
    COLORREF GetSelectedColor() const;

    bool m_bFilled = false;

  protected:
    void paintEvent(QPaintEvent *event) override;
};

// One item as the list and the closed box show it: the swatch over the left
// third, framed black, then the name.
void DrawColorItem(QPainter &painter, const QRect &rc, const QString &name, COLORREF color, bool selected,
                   bool enabled, const QPalette &palette);
