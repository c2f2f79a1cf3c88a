/*
 * Keeps one state for several field records at once. LoadFromSelection compares each record with
 * the first and clears a bit in m_nMask for each member that differs, which then shows as mixed or
 * empty. Edits by the user mark bits in m_nTouched and notify the parent; ApplyToSelection writes
 * back just the members whose bit is in both masks, so fields keep their differences elsewhere.
 * m_bReady is 0 during a load, and the handlers then record no edit. UpdateControls derives the
 * enabling from the two exclusive check boxes and is called after each change to them.
 */
#include "shell/panel/image_figure_page.h"

#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/sjis.h"
#include "widgets/controls/color_combo_box.h"
#include "widgets/controls/control_owner.h"
#include "widgets/controls/digit_edit.h"
#include "widgets/controls/spin_edit.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

const char *const kMsgLineWidthRange = "有効な範囲は1～50ポイントです";
const char *const kMsgImagePathTooLong = "ファイルのパスが長すぎます。261バイト以内のパスのファイルを選んでください";
const char *const kMsgImagePathChars = "ファイルのパスに使用できない文字が含まれています";

namespace {

// The position in this table is the value stored in nShape: 0 is 円 and 8 is 二重線（縦）. Reordering the
// names would change the figure that existing records show.
const char *const kShapeNames[] = {"円",           "四角",         "斜線 （右下）", "斜線 （左下）", "クロスマーク",
                                   "直線（横）", "直線（縦）", "二重線（横）", "二重線（縦）"};

} // namespace

CImageFigurePage::CImageFigurePage(QWidget *parent) : CAttrPage(parent) {
    m_btnImage = new CAttrCheckBox(1050, Tr8("フィールドにイメージを挿入する"), this);
    m_edPath = new QLineEdit(this);
    controls::SetControlId(m_edPath, 1054);
    // Text cannot be typed here, so a new path comes in only through OnBrowse and its length and
    // character checks.
    m_edPath->setReadOnly(true);
    m_edPath->setFocusPolicy(Qt::ClickFocus);
    m_btnBrowse = new QPushButton(Tr8("ﾌｧｲﾙ選択..."), this);
    controls::SetControlId(m_btnBrowse, 1055);
    m_btnBrowse->setAutoDefault(false);
    auto *pathRow = new QHBoxLayout;
    pathRow->setContentsMargins(20, 0, 0, 0);
    pathRow->addWidget(m_edPath, 1);
    pathRow->addWidget(m_btnBrowse);

    m_btnFigure = new CAttrCheckBox(1097, Tr8("フィールドに図形を挿入する"), this);
    m_cbShape = new QComboBox(this);
    controls::SetControlId(m_cbShape, 1052);
    for (const char *name : kShapeNames)
        m_cbShape->addItem(Tr8(name));
    // Adding the first item to an empty combo box selects it; -1 takes that back, matching the
    // start value of m_nShape.
    m_cbShape->setCurrentIndex(-1);
    auto *shapeRow = new QHBoxLayout;
    shapeRow->setContentsMargins(20, 0, 0, 0);
    shapeRow->addWidget(m_cbShape, 1);

    m_grpFigure = new QGroupBox(Tr8("図形の設定"), this);
    controls::SetControlId(m_grpFigure, 1080);
    m_lblWidth = new QLabel(Tr8("線の太さ(&W)："), m_grpFigure);
    controls::SetControlId(m_lblWidth, 1081);
    m_edLineWidth = new CSpinEdit(1060, m_grpFigure);
    // Digits only, judged on the text as it would result (paste included);
    // the range is checked when the value is entered, not on every key.
    m_edLineWidth->setValidator(NewDigitValidator(m_edLineWidth));
    m_edLineWidth->setAlignment(Qt::AlignRight);
    m_edLineWidth->setFixedWidth(72);
    m_lblWidth->setBuddy(m_edLineWidth);
    // Routes the box's focus-out through eventFilter, which enters the width.
    m_edLineWidth->installEventFilter(this);
    m_lblColor = new QLabel(Tr8("色(&C)："), m_grpFigure);
    controls::SetControlId(m_lblColor, 1082);
    m_cbColor = new CColorComboBox(1061, m_grpFigure);
    m_lblColor->setBuddy(m_cbColor);
    auto *figGrid = new QGridLayout(m_grpFigure);
    figGrid->addWidget(m_lblWidth, 0, 0);
    auto *widthRow = new QHBoxLayout;
    widthRow->addWidget(m_edLineWidth);
    widthRow->addWidget(new QLabel(Tr8("ポイント"), m_grpFigure));
    widthRow->addStretch();
    figGrid->addLayout(widthRow, 0, 1);
    figGrid->addWidget(m_lblColor, 1, 0);
    figGrid->addWidget(m_cbColor, 1, 1);
    figGrid->setColumnStretch(1, 1);

    m_btnShowText = new CAttrCheckBox(1059, Tr8("フィールド文字列も表示する(&M)"), this);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->addWidget(m_btnImage);
    page->addLayout(pathRow);
    page->addSpacing(10);
    page->addWidget(m_btnFigure);
    page->addLayout(shapeRow);
    page->addWidget(m_grpFigure);
    page->addWidget(m_btnShowText);
    page->addStretch();

    connect(m_btnBrowse, &QAbstractButton::clicked, this, [this] { OnBrowse(); });
    // activated fires on a user's choice, not on setCurrentIndex, so UpdateControls can set the
    // index without coming back here. m_nShape must be stored first, since UpdateControls puts the
    // combo box back to m_nShape.
    connect(m_cbShape, &QComboBox::activated, this, [this](int index) {
        m_nShape = index;
        UpdateControls();
        if (m_bReady)
            Changed(kImgShape, 1052);
    });
    connect(m_cbColor, &QComboBox::activated, this, [this] {
        UpdateControls();
        if (m_bReady)
            Changed(kImgColor, 1061);
    });
    UpdateControls();
}

QWidget *CImageFigurePage::FirstControl() const { return m_btnImage; }

// The text box is enabled only while a figure is chosen; otherwise the figure check box is the
// last control that can take the focus.
QWidget *CImageFigurePage::LastControl() const {
    return m_btnShowText->isEnabled() ? static_cast<QWidget *>(m_btnShowText) : m_btnFigure;
}

LRESULT CImageFigurePage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case UM_ATTRCHANGED:
        return onCheckChanged(int(lParam));
    case UM_VALUEENTERED:
        return OnValueEntered(int(lParam));
    default:
        return CAttrPage::OnMessage(msg, wParam, lParam);
    }
}

// Takes a click on one of the three check boxes, by control id. During a load it refreshes the
// enabling and reports nothing.
LRESULT CImageFigurePage::onCheckChanged(int id) {
    if (!m_bReady) {
        UpdateControls();
        return 0;
    }
    auto checked = [](const CAttrCheckBox *b) { return b->checkState() == Qt::Checked; };
    switch (id) {
    case 1050:
        // Checking one box switches the other off and marks that one too, even if it was mixed.
        // With one bitmap field and one figure field selected, checking the image box makes the
        // next apply set the bitmap flag and clear the figure flag in both. Unchecking a box
        // leaves the other alone.
        if (checked(m_btnImage)) {
            m_btnFigure->SetValue(false);
            m_nMask |= kImgFigure;
            m_nTouched |= kImgFigure;
        }
        m_btnImage->SetValue(checked(m_btnImage));
        m_nMask |= kImgImage;
        m_nTouched |= kImgImage;
        break;
    case 1059:
        m_btnShowText->SetValue(checked(m_btnShowText));
        m_nMask |= kImgShowText;
        m_nTouched |= kImgShowText;
        break;
    case 1097:
        if (checked(m_btnFigure)) {
            m_btnImage->SetValue(false);
            m_nMask |= kImgImage;
            m_nTouched |= kImgImage;
        }
        m_btnFigure->SetValue(checked(m_btnFigure));
        m_nMask |= kImgFigure;
        m_nTouched |= kImgFigure;
        break;
    default:
        return 0;
    }
    UpdateControls();
    return SendToParent(UM_ATTRCHANGED, 0, id);
}

// A mixed box counts as not checked here, so the controls below it stay disabled until the user
// gives it a value. A shape of -1 leaves the combo box blank.
void CImageFigurePage::UpdateControls() {
    const bool image = m_btnImage->checkState() == Qt::Checked;
    const bool figure = m_btnFigure->checkState() == Qt::Checked;
    m_edPath->setEnabled(image);
    m_btnBrowse->setEnabled(image);
    for (QWidget *w : std::initializer_list<QWidget *>{m_cbShape, m_grpFigure, m_lblWidth, m_lblColor, m_edLineWidth,
                                                       m_cbColor, m_btnShowText})
        w->setEnabled(figure);
    m_cbShape->setCurrentIndex(m_nShape);
}

void CImageFigurePage::showPath() { m_edPath->setText(platform::SjisToQString(m_strImagePath)); }

void CImageFigurePage::OnBrowse() {
    platform::FileDialogRequest req;
    req.filter = Tr8("ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ (*.bmp)");
    const std::optional<QString> chosen = platform::GetOpenFileName(req);
    if (!chosen)
        return;
    // The record holds 261 bytes of path: a longer one is refused whole,
    // never cut into the name of another file.
    const std::optional<std::string> sjis = platform::QStringToSjis(*chosen);
    // The conversion comes before the length check because the limit counts Shift-JIS bytes: a
    // kanji takes two of them, so 131 kanji already exceed 261.
    if (!sjis) {
        platform::AfxMessageBox(Tr8(kMsgImagePathChars), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (sjis->size() > kImagePathSize - 1) {
        platform::AfxMessageBox(Tr8(kMsgImagePathTooLong), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Reached only when both checks passed; a cancelled or refused choice leaves the earlier path
    // in place.
    m_strImagePath = *sjis;
    showPath();
    UpdateControls();
    if (m_bReady)
        Changed(kImgPath, 1054);
}

// Takes the typed width when the box is left or a value is entered, corrects it to 1 to 50 points
// and reports it.
LRESULT CImageFigurePage::OnValueEntered(int id) {
    if (id != 1060)
        return 0;
    QString text = m_edLineWidth->text();
    // Leaving the box or Enter without a new value enters nothing (a mixed
    // box passed through stays empty and unwritten).
    if (text == m_strWidthShown)
        return 0;
    // The message box below takes the focus from the edit. With m_bNotify off, eventFilter ignores
    // that focus-out; otherwise this method would run again inside itself and show the message
    // twice.
    m_edLineWidth->m_bNotify = false;
    // Widths are kept in hundredths of a point, so 12 becomes 1200 and the limits are 100 and
    // 5000. An entry of 51 gives 5100 and is replaced by 50. The product is formed in 64 bits so
    // that a long number cannot overflow.
    const long long w = static_cast<long long>(CSpinEdit::ReadInteger(text)) * 100;
    if (w < 100 || w > 5000) {
        platform::AfxMessageBox(Tr8(kMsgLineWidthRange), MB_OK);
        // Refused: the nearer bound takes its place.
        text = w > 5000 ? QStringLiteral("50") : QStringLiteral("1");
        m_edLineWidth->setText(text);
        m_edLineWidth->selectAll();
        m_edLineWidth->setFocus(Qt::OtherFocusReason);
    }
    m_edLineWidth->m_bNotify = true;
    // ApplyToSelection reads the width from this member, not from the box, so it must hold the
    // accepted text before the change is reported. It also makes a second leave with the same text
    // do nothing.
    m_strWidthShown = text;
    if (m_bReady)
        Changed(kImgLineWidth, 1060);
    return 0;
}

bool CImageFigurePage::eventFilter(QObject *watched, QEvent *event) {
    // Leaving the box checks the width at once: a click on the form would
    // load another selection before a posted notice arrived, and the typed
    // width would vanish unchecked.
    if (watched == m_edLineWidth && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason && m_edLineWidth->m_bNotify)
        OnValueEntered(1060);
    // The event is passed on in either case, so the edit still handles its own loss of focus.
    return CAttrPage::eventFilter(watched, event);
}

// Shows what the selected records share. An empty selection changes nothing, so the page keeps its
// previous contents.
void CImageFigurePage::LoadFromSelection(const AttrRecs &sel) {
    if (sel.empty())
        return;
    m_bReady = 0;
    // 0x7F is all seven kImg bits: each member counts as shared until a record differs from the
    // first.
    m_nMask = 0x7F;
    m_nTouched = 0;
    const FieldAttrRec &a = *sel.front();
    for (const FieldAttrRec *r : sel) {
        // The exclusive or leaves a 1 where the two flag words differ, so each flag is compared
        // without regard to the others.
        if ((r->wImageFlags ^ a.wImageFlags) & ATTR_IMAGE_BITMAP)
            m_nMask &= ~kImgImage;
        if ((r->wImageFlags ^ a.wImageFlags) & ATTR_IMAGE_FIGURE)
            m_nMask &= ~kImgFigure;
        if ((r->wImageFlags ^ a.wImageFlags) & ATTR_IMAGE_TEXT)
            m_nMask &= ~kImgShowText;
        // File names are case-sensitive here: X.bmp and x.bmp are two files.
        if (std::strncmp(r->szImagePath, a.szImagePath, kImagePathSize) != 0)
            m_nMask &= ~kImgPath;
        if (r->nShape != a.nShape)
            m_nMask &= ~kImgShape;
        if (r->nLineWidth != a.nLineWidth)
            m_nMask &= ~kImgLineWidth;
        if (r->crShape != a.crShape)
            m_nMask &= ~kImgColor;
    }
    // A stored shape outside the table is treated like a mixed one and shows no entry.
    m_nShape = (m_nMask & kImgShape) && a.nShape >= 0 && a.nShape < m_cbShape->count() ? a.nShape : -1;
    // strnlen stops at the end of the array, so a path without a terminating zero is not read
    // beyond it.
    m_strImagePath = (m_nMask & kImgPath) ? std::string(a.szImagePath, strnlen(a.szImagePath, kImagePathSize)) : "";
    showPath();
    auto load = [this](CAttrCheckBox *box, int bit, bool value) {
        if (m_nMask & bit)
            box->SetValue(value);
        else
            box->SetMixed();
    };
    load(m_btnImage, kImgImage, a.wImageFlags & ATTR_IMAGE_BITMAP);
    load(m_btnFigure, kImgFigure, a.wImageFlags & ATTR_IMAGE_FIGURE);
    load(m_btnShowText, kImgShowText, a.wImageFlags & ATTR_IMAGE_TEXT);
    // The division drops fractions: a stored 250 shows as 2. The record keeps 250 until another
    // width is entered, because unchanged text is not reported.
    m_strWidthShown = (m_nMask & kImgLineWidth) ? QString::number(a.nLineWidth / 100) : QString();
    m_edLineWidth->setText(m_strWidthShown);
    m_cbColor->SelectColor(a.crShape);
    UpdateControls();
    // Set last, after the controls have been filled, so that filling them does not count as an
    // edit.
    m_bReady = 1;
}

// Writes the edited members to each record and leaves the rest as they are, so changing the colour
// of several fields does not level their shapes or widths.
void CImageFigurePage::ApplyToSelection(const AttrRecs &sel) {
    const int touched = m_nTouched & m_nMask;
    // A number still being typed is not in m_strWidthShown and so is not written.
    const int width = CSpinEdit::ReadInteger(m_strWidthShown) * 100;
    auto flag = [](FieldAttrRec *r, WORD bit, bool on) {
        r->wImageFlags = on ? WORD(r->wImageFlags | bit) : WORD(r->wImageFlags & ~bit);
    };
    for (FieldAttrRec *r : sel) {
        if ((touched & kImgShape) && m_nShape >= 0)
            r->nShape = m_nShape;
        if (touched & kImgPath)
            CopyFixedName(r->szImagePath, kImagePathSize, m_strImagePath);
        if (touched & kImgImage)
            flag(r, ATTR_IMAGE_BITMAP, m_btnImage->checkState() == Qt::Checked);
        if (touched & kImgFigure)
            flag(r, ATTR_IMAGE_FIGURE, m_btnFigure->checkState() == Qt::Checked);
        if (touched & kImgShowText)
            flag(r, ATTR_IMAGE_TEXT, m_btnShowText->checkState() == Qt::Checked);
        if (touched & kImgColor)
            r->crShape = m_cbColor->GetSelectedColor();
        // The range is tested again because the text is empty for mixed widths and a loaded width
        // may lie outside the limits; such a value is never written.
        if ((touched & kImgLineWidth) && width >= 100 && width <= 5000)
            r->nLineWidth = width;
    }
}
