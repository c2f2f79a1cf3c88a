#include "shell/frame/color_menu.h"

#include "platform/paint/color.h"
#include "platform/sjis.h"
#include "view/commands/command_ids.h"
#include "widgets/controls/named_colors.h"

#include <QPainter>
#include <QPixmap>

namespace {

// A swatch twice as wide as high with a dark border, so white and silver
// still show on a light menu and while highlighted.
QIcon swatch(COLORREF color) {
    QIcon icon;
    for (int h : {16, 24, 32}) {
        QPixmap pm(h, h);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.setBrush(ToQColor(color));
        p.drawRect(QRect(0, h / 8, h - 1, h - 1 - h / 4));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

CColorMenu::CColorMenu(QWidget *parent) : QMenu(parent) {
    setObjectName(QStringLiteral("ColorMenu"));
    for (size_t i = 0; i < kNamedColors.size(); ++i) {
        QAction *a =
            addAction(swatch(kNamedColors[i].crColor), platform::SjisToQString(kNamedColors[i].szName));
        a->setData(static_cast<unsigned>(ID_COLOR_BLACK + i));
    }
}
