#pragma once
// A popup menu that shows beside each item the toolbar image of the same
// command (the main toolbar's open drop-down uses it).
#include "shell/frame/command_table.h"

#include <QMenu>

// Menu flags of appended items.
constexpr unsigned MF_GRAYED = 0x0001;
constexpr unsigned MF_CHECKED = 0x0008;
constexpr unsigned MF_SEPARATOR = 0x0800;

class CIconMenu : public QMenu {
  public:
    explicit CIconMenu(QWidget *parent = nullptr);
    // An item with the image at index (-1: none) of the bar the id is on.
    QAction *AppendItem(const QString &text, unsigned flags, unsigned id, int image);
    // The whole menu tree of a layout, with texts from the command table.
    void LoadMenu(std::span<const MenuNode> nodes);
    // The image index of a command on a toolbar (its button position among
    // the bar's commands), or -1.
    static int FindToolbarImage(unsigned id, Toolbar bar);
    static int FindToolbarImage(unsigned id);
};
