/*
 * Shows colour items alike in the open list and the closed box, since the item delegate and
 * paintEvent both draw through DrawColorItem. The constructor installs the delegate, fills the
 * list and then selects the first entry. An item keeps its colour as an unsigned integer under
 * Qt::UserRole, which the delegate paints from, SelectColor searches and GetSelectedColor returns.
 */
#include "widgets/controls/color_combo_box.h"

#include "platform/paint/color.h"
#include "platform/sjis.h"
#include "widgets/controls/control_owner.h"
#include "widgets/controls/named_colors.h"

#include <QPainter>

#include <QStylePainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

class ColorItemDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const bool enabled = option.state & QStyle::State_Enabled;
        DrawColorItem(*painter, option.rect, index.data(Qt::DisplayRole).toString(),
                      index.data(Qt::UserRole).toUInt(), selected, enabled, option.palette);
        if (option.state & QStyle::State_HasFocus) {
            painter->save();
            painter->setPen(QPen(option.palette.color(QPalette::Text), 1, Qt::DotLine));
            // A 1-pixel pen draws the right and bottom edges one pixel beyond the rectangle's
            // size, so it is shrunk to stay inside the item.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The 4 extra pixels match the swatch's 2-pixel inset above and below, so the swatch is at
        // least as tall as the font.
        size.setHeight(std::max(size.height(), option.fontMetrics.height() + 4));
        return size;
    }
};

} // namespace

void DrawColorItem(QPainter &painter, const QRect &rc, const QString &name, COLORREF color, bool selected,
                   bool enabled, const QPalette &palette) {
    painter.save();
    painter.fillRect(rc, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    QColor textColor = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor swatchColor = ToQColor(color);
    // A disabled item gives up its own colour: swatch and name both take the disabled text colour,
    // even when selected.
    if (!enabled) {
        textColor = palette.color(QPalette::Disabled, QPalette::Text);
        swatchColor = textColor;
    }
    const int third = rc.width() / 3;
    // For an item 90 wide and 20 high, third is 30: the swatch is 28 by 16 and the name starts 32
    // from the left. The lower bound of 1 keeps a swatch visible in a tiny rectangle.
    const QRect swatch(rc.left() + 2, rc.top() + 2, std::max(1, third - 2), std::max(1, rc.height() - 4));
    painter.fillRect(swatch, swatchColor);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    painter.setPen(textColor);
    const QRect textRect(rc.left() + third + 2, rc.top(), rc.width() - third - 2, rc.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    painter.restore();
}

CColorComboBox::CColorComboBox(int id, QWidget *parent) : QComboBox(parent) {
    controls::SetControlId(this, id);
    // The view does not take ownership of a delegate, so the combo box is made its parent and
    // deletes it.
    setItemDelegate(new ColorItemDelegate(this));
    FillColors();
    setCurrentIndex(0);
}

void CColorComboBox::FillColors() {
    if (m_bFilled)
        return;
    for (const NamedColor &entry : kNamedColors)
        addItem(platform::SjisToQString(entry.szName), QVariant::fromValue(uint(entry.crColor)));
    m_bFilled = true;
}

void CColorComboBox::SelectColor(COLORREF cr) {
    // findData gives -1 for an unlisted colour, which clears the selection; GetSelectedColor then
    // returns 0.
    setCurrentIndex(findData(QVariant::fromValue(uint(cr))));
}

COLORREF CColorComboBox::GetSelectedColor() const {
    const int index = currentIndex();
    return index < 0 ? 0 : COLORREF(itemData(index).toUInt());
}

void CColorComboBox::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const int index = currentIndex();
    if (index < 0)
        return;
    // The style's edit field rectangle keeps the item clear of the drop-down arrow.
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    DrawColorItem(painter, field, itemText(index), GetSelectedColor(), hasFocus(), isEnabled(), palette());
}
