#pragma once
// The drop-down of the text-colour button: the sixteen named colours, each a
// swatch with its name, whose commands set the text colour of the selection.
#include <QMenu>

class CColorMenu : public QMenu {
  public:
    explicit CColorMenu(QWidget *parent = nullptr);
};
