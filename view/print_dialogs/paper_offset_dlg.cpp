/*
 * Lets the user set how far the whole printed page is shifted, as a signed pair of offsets in 0.1
 * mm where right and down are positive. Each offset appears split in two: an edit holds the amount
 * without sign, and a pair of radio buttons holds the sign. Arrow buttons and arrow keys step the
 * stored offsets, while typed amounts and radio clicks rebuild them from the controls; both paths
 * end in displayValues, which rewrites the controls and the preview. The starting offsets are
 * taken up at the first show. A test print hands the current offsets to the owner through globals
 * before it sends the command.
 */
#include "view/print_dialogs/paper_offset_dlg.h"

#include "model/format/number_text.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/paint/field_fonts.h"
#include "platform/sjis.h"
#include "view/commands/command_ids.h"
#include "view/print_dialogs/paper_offset_preview.h"
#include "view/print_dialogs/test_print_state.h"
#include "widgets/controls/control_owner.h"
#include "widgets/controls/notify_edit.h"
#include "widgets/controls/polygon_icon.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

// The arrow icons are compiled into this library.
static void InitPrintDialogResources() {
    // The static local runs the registration once, however many dialogs are built. Q_INIT_RESOURCE
    // must not be used inside a namespace, so this function stays outside the unnamed one below.
    static const bool done = [] {
        Q_INIT_RESOURCE(print_dialogs);
        return true;
    }();
    (void)done;
}

const char *const kPaperOffsetCaption = "用紙全体の位置補正";
const char *const kMsgTestPrintQuestion = "表示されているレコードを1件テスト印刷します\r\nよろしいですか？";

namespace {

QString Utf8(const char *text) {
    return QString::fromUtf8(text);
}

// "%d.%d" of a value in 0.1 mm, without its sign.
QString AmountText(int v) {
    // Division truncates toward zero, so both parts are negated separately: -5 gives 0 and 5,
    // shown as "0.5", and -123 gives "12.3". Taking the sign from the whole part would lose it for
    // amounts under 1 mm, so the radios carry it instead.
    const int whole = v > 0 ? v / 10 : -(v / 10);
    const int tenth = v > 0 ? v % 10 : -(v % 10);
    return QStringLiteral("%1.%2").arg(whole).arg(tenth);
}

// A typed amount in 0.1 mm, at most 30.0 mm; text past the number is ignored.
int ReadAmount(const QString &text) {
    // Starts at 0, the amount used if the parser stores nothing. The limit is applied after
    // scaling: a typed 45 becomes 450 and is cut to 300, which displayValues then writes back as
    // "30.0".
    int32_t value = 0;
    ParseScaledInt(text.toStdString(), value, 1);
    return std::min<int32_t>(value, kMaxPaperOffset);
}

QRadioButton *NewRadio(int id, const char *text, QWidget *parent) {
    auto *radio = new QRadioButton(Utf8(text), parent);
    controls::SetControlId(radio, id);
    return radio;
}

QPushButton *NewArrowButton(int id, const char *icon, const char *name, QWidget *parent) {
    auto *button = new QPushButton(parent);
    controls::SetControlId(button, id);
    button->setIcon(LoadPolygonIcon(QStringLiteral(":/icons/") + QString::fromLatin1(icon)));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(34, 30);
    button->setToolTip(Utf8(name));
    button->setAccessibleName(Utf8(name));
    // Push buttons in a QDialog are auto-default, so one with the focus would take Enter. Turning
    // that off leaves OK as the default button.
    button->setAutoDefault(false);
    return button;
}

// Direction code for one axis: 0 checks the first button (left or up), 1 the second (right or
// down), and -1 neither. An exclusive group would refuse to clear its checked button, hence the
// switch around the calls.
void CheckRadio(QButtonGroup *group, QRadioButton *off, QRadioButton *on, int dir) {
    group->setExclusive(false); // so that -1 can show neither
    off->setChecked(dir == 0);
    on->setChecked(dir == 1);
    group->setExclusive(true);
}

// The inverse of CheckRadio; -1 means that the user has no direction chosen yet.
int CheckedDir(const QRadioButton *off, const QRadioButton *on) {
    return off->isChecked() ? 0 : on->isChecked() ? 1 : -1;
}

} // namespace

CPaperOffsetDlg::CPaperOffsetDlg(QWidget *parent) : QDialog(parent) {
    // Has to come before the arrow buttons are made, because their icons are loaded from the
    // ":/icons/" resources.
    InitPrintDialogResources();
    controls::SetControlId(this, IDD_PAPER_OFFSET);
    setWindowTitle(Utf8(kPaperOffsetCaption));

    auto *group = new QGroupBox(QStringLiteral("位置補正"), this);
    auto *hint = new QLabel(QStringLiteral("印刷をずらす方向にセットしてください"), group);
    m_radioUp = NewRadio(IDC_DIR_UP, "上へ(&U)", group);
    m_radioDown = NewRadio(IDC_DIR_DOWN, "下へ(&D)", group);
    m_radioLeft = NewRadio(IDC_DIR_LEFT, "左へ(&L)", group);
    m_radioRight = NewRadio(IDC_DIR_RIGHT, "右へ(&R)", group);
    // All four radios share one parent, where Qt would let only one of them be checked. A button
    // group for each axis keeps the vertical and horizontal choices independent.
    m_groupY = new QButtonGroup(this);
    m_groupY->addButton(m_radioUp);
    m_groupY->addButton(m_radioDown);
    m_groupX = new QButtonGroup(this);
    m_groupX->addButton(m_radioLeft);
    m_groupX->addButton(m_radioRight);
    m_editY = new CNotifyEdit(IDC_OFFSET_Y, group);
    m_editX = new CNotifyEdit(IDC_OFFSET_X, group);
    for (CNotifyEdit *edit : {m_editY, m_editX}) {
        edit->setAlignment(Qt::AlignRight);
        edit->setFixedWidth(64);
    }
    auto *grid = new QGridLayout(group);
    grid->addWidget(hint, 0, 0, 1, 4);
    grid->addWidget(m_radioUp, 1, 0);
    grid->addWidget(m_radioDown, 1, 1);
    grid->addWidget(m_editY, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("mm ( 0 ～ 30.0）"), group), 1, 3);
    grid->addWidget(m_radioLeft, 2, 0);
    grid->addWidget(m_radioRight, 2, 1);
    grid->addWidget(m_editX, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("mm ( 0 ～ 30.0）"), group), 2, 3);
    grid->setColumnStretch(3, 1);

    m_preview = new CPaperOffsetPreview(this);
    m_btnUp = NewArrowButton(IDC_ARROW_UP, "arrow_up.svg", "↑", this);
    m_btnDown = NewArrowButton(IDC_ARROW_DOWN, "arrow_down.svg", "↓", this);
    m_btnLeft = NewArrowButton(IDC_ARROW_LEFT, "arrow_left.svg", "←", this);
    m_btnRight = NewArrowButton(IDC_ARROW_RIGHT, "arrow_right.svg", "→", this);
    auto *pad = new QGridLayout;
    pad->setSpacing(2);
    pad->addWidget(m_btnUp, 0, 1);
    pad->addWidget(m_btnLeft, 1, 0);
    pad->addWidget(m_btnRight, 1, 2);
    pad->addWidget(m_btnDown, 2, 1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_preview);
    middle->addStretch(1);
    middle->addLayout(pad);
    middle->addStretch(1);

    m_btnTestPrint = new QPushButton(QStringLiteral("ﾃｽﾄ印刷..."), this);
    controls::SetControlId(m_btnTestPrint, IDC_TEST_PRINT);
    m_btnTestPrint->setAutoDefault(false);
    m_btnOK = new QPushButton(QStringLiteral("OK"), this);
    controls::SetControlId(m_btnOK, IDOK);
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    controls::SetControlId(m_btnCancel, IDCANCEL);
    m_btnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_btnTestPrint);
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(middle);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QWidget *order[] = {m_radioUp, m_radioDown, m_editY,   m_radioLeft,    m_radioRight, m_editX,    m_btnUp,
                        m_btnLeft, m_btnRight,  m_btnDown, m_btnTestPrint, m_btnOK,      m_btnCancel};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(m_btnUp, &QPushButton::clicked, this, [this] { OnArrow(IDC_ARROW_UP); });
    connect(m_btnDown, &QPushButton::clicked, this, [this] { OnArrow(IDC_ARROW_DOWN); });
    connect(m_btnLeft, &QPushButton::clicked, this, [this] { OnArrow(IDC_ARROW_LEFT); });
    connect(m_btnRight, &QPushButton::clicked, this, [this] { OnArrow(IDC_ARROW_RIGHT); });
    // clicked is emitted for user action and not for setChecked, so writeRadios can update the
    // buttons without coming back into OnDirection.
    for (QRadioButton *radio : {m_radioUp, m_radioDown, m_radioLeft, m_radioRight})
        connect(radio, &QRadioButton::clicked, this, [this] { OnDirection(); });
    connect(m_btnTestPrint, &QPushButton::clicked, this, [this] { OnTestPrint(); });
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Arrow keys move the correction wherever they would otherwise only move
    // the focus between buttons.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

CPaperOffsetDlg::~CPaperOffsetDlg() {
    // The edits report nothing while the dialog is taken down.
    m_editX->m_bNotify = false;
    m_editY->m_bNotify = false;
    // The flag is cleared only by a dialog that set it; one destroyed without ever being shown
    // leaves it alone.
    if (m_bInitDone)
        g_bPaperOffsetDlgOpen = 0;
    // The pointer outlives the test print command, so it is dropped here before it can dangle. The
    // comparison spares a pointer to another dialog.
    if (g_pTestPrintDlg == this)
        g_pTestPrintDlg = nullptr;
}

void CPaperOffsetDlg::showEvent(QShowEvent *event) {
    // Set-up waits for the first show, so offsets assigned after construction still count. Hiding
    // and showing again keeps the current values.
    if (!m_bInitDone)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CPaperOffsetDlg::OnInitDialog() {
    if (m_bInitDone)
        return;
    m_bInitDone = true;
    g_bPaperOffsetDlgOpen = 1;
    m_font = MakeFieldFont(FieldFontDesc{platform::Sjis("ＭＳ ゴシック"), -32}); // 24 points
    m_preview->SetCharFont(m_font);
    // The offsets may come from outside, so they are brought into range before the first display;
    // 450 would start as 300. The arrow steps rely on this, as they only check the limit on the
    // side they move toward.
    m_nOffsetX = std::clamp(m_nOffsetX, -kMaxPaperOffset, kMaxPaperOffset);
    m_nOffsetY = std::clamp(m_nOffsetY, -kMaxPaperOffset, kMaxPaperOffset);
    displayValues(true);
}

void CPaperOffsetDlg::readRadios() {
    m_nDirX = CheckedDir(m_radioLeft, m_radioRight);
    m_nDirY = CheckedDir(m_radioUp, m_radioDown);
}

void CPaperOffsetDlg::writeRadios() {
    CheckRadio(m_groupX, m_radioLeft, m_radioRight, m_nDirX);
    CheckRadio(m_groupY, m_radioUp, m_radioDown, m_nDirY);
}

// A value above 0 shows its direction as 右へ/下へ, one below 0 as 左へ/上へ;
// a 0 shows 左へ/上へ only when zeroSetsDirection, so that a typed 0 keeps
// the direction the user chose.
void CPaperOffsetDlg::displayValues(bool zeroSetsDirection) {
    // dir refers to the member itself and is left as it was for a 0 that doesn't set the
    // direction. Handlers therefore call readRadios first, or writeRadios would put back a stale
    // choice.
    auto show = [zeroSetsDirection](int v, CNotifyEdit *edit, int &dir) {
        edit->setText(AmountText(v));
        if (v > 0)
            dir = 1;
        else if (v < 0 || zeroSetsDirection)
            dir = 0;
    };
    show(m_nOffsetY, m_editY, m_nDirY);
    show(m_nOffsetX, m_editX, m_nDirX);
    writeRadios();
    m_preview->SetOffsets(m_nOffsetX, m_nOffsetY);
}

// Moves the stored offset by 0.1 mm and stops at the limit. Stepping left from 1 gives 0, shown as
// "0.0" with the left radio checked, and the next step gives -1, shown as "0.1" to the left.
void CPaperOffsetDlg::OnArrow(int id) {
    readRadios();
    switch (id) {
    case IDC_ARROW_UP:
        if (m_nOffsetY > -kMaxPaperOffset)
            --m_nOffsetY;
        break;
    case IDC_ARROW_DOWN:
        if (m_nOffsetY < kMaxPaperOffset)
            ++m_nOffsetY;
        break;
    case IDC_ARROW_LEFT:
        if (m_nOffsetX > -kMaxPaperOffset)
            --m_nOffsetX;
        break;
    case IDC_ARROW_RIGHT:
        if (m_nOffsetX < kMaxPaperOffset)
            ++m_nOffsetX;
        break;
    default:
        return;
    }
    displayValues(true);
}

// Rebuilds both offsets from the controls: "12.3" with the up radio checked gives 123, then -123.
// With no direction chosen (-1) the amount stays positive, and displayValues then checks down or
// right unless it is 0.
void CPaperOffsetDlg::OnValueEntered() {
    readRadios();
    m_nOffsetY = ReadAmount(m_editY->text());
    if (m_nDirY == 0)
        m_nOffsetY = -m_nOffsetY;
    m_nOffsetX = ReadAmount(m_editX->text());
    if (m_nDirX == 0)
        m_nOffsetX = -m_nOffsetX;
    displayValues(false);
}

// Clicking a direction keeps the amount and changes its sign: 5.0 mm to the right is 50, and
// choosing left makes it -50.
void CPaperOffsetDlg::OnDirection() {
    OnValueEntered();
}

void CPaperOffsetDlg::OnTestPrint() {
    // The test prints what the edits show, even an amount not yet reported.
    OnValueEntered();
    if (platform::AfxMessageBox(Utf8(kMsgTestPrintQuestion), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // Both globals are set before the command is sent, so that its handler can find the offset and
    // this dialog.
    g_ptTestPrintOffset = POINT{m_nOffsetX, m_nOffsetY};
    g_pTestPrintDlg = this;
    // An explicitly set owner wins; otherwise the target is looked up from the dialog's own place
    // among the widgets.
    platform::MessageTarget *target = m_pOwner ? m_pOwner : controls::FindOwnerTarget(this);
    platform::SendMessage(target, WM_COMMAND, ID_FILE_PRINT_TEST, 0);
    // Brings the dialog back to the front once the print command has returned, so the user can go
    // on adjusting.
    raise();
    activateWindow();
}

// Reads the edits first, so an amount still being typed is part of the result. Nothing here
// restores the offsets on cancel, so earlier steps and entries remain in the members then.
void CPaperOffsetDlg::accept() {
    OnValueEntered();
    QDialog::accept();
}

LRESULT CPaperOffsetDlg::OnMessage(UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case UM_VALUEENTERED:
        OnValueEntered();
        return 0;
    // Edits in progress are ignored. Reformatting the text at each keystroke would disturb typing,
    // so the amount waits until it is entered.
    case UM_VALUECHANGED:
    default:
        return 0;
    }
}

// In these controls the arrow keys already have a use: moving the cursor in an edit, or the choice
// within a radio pair. With the focus anywhere else, or nowhere, they step the offsets.
bool CPaperOffsetDlg::arrowKeysMoveFocusOnly() const {
    const QWidget *focus = focusWidget();
    return focus == m_editX || focus == m_editY || focus == m_radioUp || focus == m_radioDown ||
           focus == m_radioLeft || focus == m_radioRight;
}

// Returns true when the key has been used up, and false when the caller must pass it on.
// Auto-repeat is accepted, so holding a key keeps stepping.
bool CPaperOffsetDlg::handleArrowKey(QKeyEvent *key) {
    int id = 0;
    switch (key->key()) {
    case Qt::Key_Left:
        id = IDC_ARROW_LEFT;
        break;
    case Qt::Key_Up:
        id = IDC_ARROW_UP;
        break;
    case Qt::Key_Right:
        id = IDC_ARROW_RIGHT;
        break;
    case Qt::Key_Down:
        id = IDC_ARROW_DOWN;
        break;
    default:
        return false;
    }
    if (arrowKeysMoveFocusOnly())
        return false;
    OnArrow(id);
    return true;
}

bool CPaperOffsetDlg::eventFilter(QObject *watched, QEvent *event) {
    // The filter sees the key before the child does, so a focused button can't use an arrow to
    // move the focus.
    if (event->type() == QEvent::KeyPress && handleArrowKey(static_cast<QKeyEvent *>(event)))
        return true;
    // Enter in an amount takes the amount and accepts, as OK is the default
    // button; the edit alone would only report the value.
    if (event->type() == QEvent::KeyPress && (watched == m_editX || watched == m_editY)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A held Enter repeats, and those repeats must not close the dialog; only a fresh press
        // accepts.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Handles keys that reach the dialog itself, which the filter on its children doesn't cover. Other
// keys go to QDialog, which keeps Escape and Enter working.
void CPaperOffsetDlg::keyPressEvent(QKeyEvent *event) {
    if (!handleArrowKey(event))
        QDialog::keyPressEvent(event);
}
