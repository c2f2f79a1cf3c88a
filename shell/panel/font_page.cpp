/*
 * Shows the font attributes shared by the selected records and writes back the ones the user
 * touched. LoadFromSelection compares the records with the first one and keeps a mask bit for each
 * attribute that agrees; a choice in a box goes through onChosen to Changed, and ApplyToSelection
 * then writes the attributes marked both in m_nTouched and in m_nMask. The list positions of style
 * and size are themselves the code for the values, so filling, loading and applying have to agree
 * on them.
 */
#include "shell/panel/font_page.h"

#include "platform/messages.h"
#include "platform/sjis.h"
#include "widgets/controls/color_combo_box.h"
#include "widgets/controls/control_owner.h"
#include "widgets/controls/edit_combo_box.h"
#include "widgets/controls/font_combo_box.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cstring>

CFontPage::CFontPage(QWidget *parent) : CAttrPage(parent) {
    m_cbFace = new CFontComboBox(1027, this);
    m_cbStyle = new CEditComboBox(1028, this);
    m_cbSize = new CEditComboBox(1029, this);
    m_cbColor = new CColorComboBox(1030, this);
    // The order is a code: bit 0 of the index is italic, bit 1 is bold. Index 3 is therefore bold
    // italic, and loading and applying both rely on it.
    for (const char *style : {"標準", "斜体", "太字", "太字　斜体"})
        m_cbStyle->addItem(Tr8(style));
    // The list must run without gaps, because size and index are converted by subtraction: size 10
    // is item 4, size 72 is item 66.
    for (int size = kMinListedFontSize; size <= kMaxListedFontSize; ++size)
        m_cbSize->addItem(QString::number(size));
    m_cbStyle->setCurrentIndex(-1);
    m_cbSize->setCurrentIndex(-1);
    m_cbColor->setCurrentIndex(-1);
    // One font configuration serves screen and printer here.
    m_cbFace->FillFonts();

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(Tr8("フォント(&F)："), m_cbFace);
    form->addRow(Tr8("スタイル(&S)："), m_cbStyle);
    form->addRow(Tr8("サイズ(&P)："), m_cbSize);
    form->addRow(Tr8("色(&C)："), m_cbColor);

    m_btnReset = NewResetButton(this);
    auto *resetRow = new QHBoxLayout;
    resetRow->addStretch();
    resetRow->addWidget(m_btnReset);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->addLayout(form);
    page->addSpacing(8);
    page->addLayout(resetRow);
    page->addStretch();

    connect(m_cbFace, &QComboBox::activated, this, [this] { onChosen(kFontFace, 1027); });
    connect(m_cbStyle, &QComboBox::activated, this, [this] { onChosen(kFontStyle, 1028); });
    connect(m_cbSize, &QComboBox::activated, this, [this] { onChosen(kFontSize, 1029); });
    connect(m_cbColor, &QComboBox::activated, this, [this] { onChosen(kFontColor, 1030); });
    // textEdited reports typing only, so the texts set while loading do not come back as user
    // input.
    connect(m_cbSize->m_edit, &QLineEdit::textEdited, this, [this] { OnSizeEditChange(); });
    connect(m_btnReset, &QAbstractButton::clicked, this, [this] { SendToParent(UM_RESETATTRGROUP, 1, 0); });
}

// Resetting to the defaults is offered in the panel only; in the defaults dialog the button is
// hidden and disabled.
void CFontPage::OnCreatePage() {
    m_btnReset->setEnabled(m_bInPanel);
    m_btnReset->setVisible(m_bInPanel);
}

QWidget *CFontPage::FirstControl() const { return m_cbFace; }

// isVisibleTo asks whether the button would show if the page did, so the answer also holds while
// the page itself is hidden.
QWidget *CFontPage::LastControl() const {
    if (m_btnReset->isEnabled() && m_btnReset->isVisibleTo(const_cast<CFontPage *>(this)))
        return m_btnReset;
    return m_cbColor;
}

// Ignored until a load has finished, as the boxes hold no record's values before that.
void CFontPage::onChosen(int bit, int id) {
    if (!m_bReady)
        return;
    // A style or size typed that is no item is no choice.
    if ((bit == kFontStyle && m_cbStyle->currentIndex() < 0) || (bit == kFontSize && m_cbSize->currentIndex() < 0))
        return;
    Changed(bit, id);
}

// Takes a size as soon as the text equals an item. Typing "72" first applies 7 and then 72, while
// the "1" of "12" matches nothing and waits.
void CFontPage::OnSizeEditChange() {
    const QString typed = m_cbSize->m_edit->text();
    const int index = m_cbSize->findText(typed, Qt::MatchExactly);
    if (index < 0)
        return;
    m_cbSize->setCurrentIndex(index);
    // Selecting the item rewrites the text, so the cursor is put back at the end for the next
    // digit.
    m_cbSize->m_edit->setCursorPosition(int(typed.size()));
    onChosen(kFontSize, 1029);
}

// An empty selection leaves the boxes, the mask and the touched bits as they were. Otherwise the
// first record is the yardstick, and one differing record is enough to clear an attribute's bit.
void CFontPage::LoadFromSelection(const AttrRecs &sel) {
    if (sel.empty())
        return;
    m_bReady = 0;
    m_nMask = kFontFace | kFontStyle | kFontSize | kFontColor;
    m_nTouched = 0;
    const FieldAttrRec &a = *sel.front();
    for (const FieldAttrRec *r : sel) {
        if (std::strncmp(r->lfFont.lfFaceName, a.lfFont.lfFaceName, LF_FACESIZE) != 0)
            m_nMask &= ~kFontFace;
        // Weight and italic share one box, so a difference in either makes the style mixed. Italic
        // is compared as yes or no, since different nonzero values mean the same.
        if (r->lfFont.lfWeight != a.lfFont.lfWeight || (r->lfFont.lfItalic != 0) != (a.lfFont.lfItalic != 0))
            m_nMask &= ~kFontStyle;
        if (r->nFontSize != a.nFontSize)
            m_nMask &= ~kFontSize;
        if (r->crText != a.crText)
            m_nMask &= ~kFontColor;
    }
    if (m_nMask & kFontFace)
        m_cbFace->SelectFont(std::string_view(a.lfFont.lfFaceName, strnlen(a.lfFont.lfFaceName, LF_FACESIZE)), true);
    else
        m_cbFace->SelectFont("", true);
    if (m_nMask & kFontStyle)
        m_cbStyle->setCurrentIndex((a.lfFont.lfWeight == FW_BOLD ? 2 : 0) + (a.lfFont.lfItalic ? 1 : 0));
    else
        m_cbStyle->setCurrentIndex(-1);
    // A size outside the list shows as typed text: it is kept, not taken for 6.
    const int sizeIndex = a.nFontSize - kMinListedFontSize;
    // Setting an edit text does not change the current index. Without this reset an index from the
    // previous selection would survive behind the new text and could be applied as the choice.
    m_cbSize->setCurrentIndex(-1);
    if (m_nMask & kFontSize) {
        // Size 80 gives index 74, beyond the 67 items, and is shown as text.
        if (sizeIndex >= 0 && sizeIndex < m_cbSize->count())
            m_cbSize->setCurrentIndex(sizeIndex);
        else
            m_cbSize->setEditText(QString::number(a.nFontSize));
    } else {
        m_cbSize->setEditText(QString());
    }
    if (m_cbStyle->currentIndex() < 0)
        m_cbStyle->setEditText(QString());
    // The first field's colour even when mixed; nothing is written until a
    // colour is picked.
    m_cbColor->SelectColor(a.crText);
    m_bReady = 1;
}

// Each attribute is written to the whole selection or not at all, and index -1 is never turned
// into a value.
void CFontPage::ApplyToSelection(const AttrRecs &sel) {
    const int touched = m_nTouched & m_nMask;
    const int sizeIndex = m_cbSize->currentIndex();
    const int styleIndex = m_cbStyle->currentIndex();
    std::optional<std::string> face;
    if (touched & kFontFace) {
        face = m_cbFace->GetFontName();
        // An empty face name is no choice and must not overwrite the records' names.
        if (face && face->empty())
            face.reset();
    }
    for (FieldAttrRec *r : sel) {
        // Only what was touched changes; the rest of the font description
        // stays as the record has it.
        if ((touched & kFontSize) && sizeIndex >= 0) {
            r->nFontSize = sizeIndex + kMinListedFontSize;
            // The size is stored twice, in points and as the LOGFONT height, and both have to
            // change together.
            r->lfFont.lfHeight = PointsToLogFontHeight(r->nFontSize);
        }
        if (face) {
            CopyFixedName(r->lfFont.lfFaceName, LF_FACESIZE, *face);
        }
        if ((touched & kFontStyle) && styleIndex >= 0) {
            // Reverses the code of the style list: index 2 gives bold without italic.
            r->lfFont.lfItalic = (styleIndex & 1) ? 1 : 0;
            r->lfFont.lfWeight = (styleIndex & 2) ? FW_BOLD : FW_NORMAL;
        }
        if (touched & kFontColor)
            r->crText = m_cbColor->GetSelectedColor();
    }
}
