/*
 * Builds a menu tree from layout nodes, with an icon beside each item whose command has a button
 * on its toolbar. LoadMenu recurses into popups and passes the result of FindToolbarImage to
 * AppendItem, which sets an icon unless it is negative.
 */
#include "shell/frame/icon_menu.h"

#include "shell/frame/command_icons.h"

#include <QAction>

CIconMenu::CIconMenu(QWidget *parent) : QMenu(parent) {}

QAction *CIconMenu::AppendItem(const QString &text, unsigned flags, unsigned id, int image) {
    if (flags & MF_SEPARATOR)
        return addSeparator();
    QAction *a = addAction(text);
    a->setData(id);
    // Only the sign of the index matters here; the icon itself is found by id.
    if (image >= 0)
        a->setIcon(CommandIcon(id));
    a->setEnabled(!(flags & MF_GRAYED));
    // Qt ignores setChecked on an action that is not checkable, so that comes first.
    if (flags & MF_CHECKED) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    return a;
}

void CIconMenu::LoadMenu(std::span<const MenuNode> nodes) {
    for (const MenuNode &node : nodes) {
        switch (node.kind) {
        case MenuNode::Separator:
            AppendItem({}, MF_SEPARATOR, 0, -1);
            break;
        case MenuNode::Item: {
            const CommandDef *def = FindCommand(node.id);
            QString text =
                def ? QString::fromUtf8(def->menuText.data(), static_cast<qsizetype>(def->menuText.size()))
                    : QString();
            AppendItem(text, 0, node.id, FindToolbarImage(node.id));
            break;
        }
        case MenuNode::Popup: {
            // addMenu does not take ownership; the parent given here deletes the submenu.
            auto *sub = new CIconMenu(this);
            sub->setTitle(QString::fromUtf8(node.text.data(), static_cast<qsizetype>(node.text.size())));
            sub->LoadMenu(node.children);
            addMenu(sub);
            break;
        }
        }
    }
}

int CIconMenu::FindToolbarImage(unsigned id, Toolbar bar) {
    int image = 0;
    for (unsigned button : ToolbarButtons(bar)) {
        // Separators do not count: with buttons 5, 0, 7 the id 7 has image 1.
        if (button == 0)
            continue;
        if (button == id)
            return image;
        ++image;
    }
    return -1;
}

int CIconMenu::FindToolbarImage(unsigned id) {
    const CommandDef *def = FindCommand(id);
    return def ? FindToolbarImage(id, def->toolbar) : -1;
}
