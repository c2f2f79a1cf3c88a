/*
 * Edits the two print scale percentages that the view host holds, writing each accepted value
 * there at once. The values found at construction are kept, so Cancel can restore them. An entered
 * value arrives as a message, is stored, and leads to a redraw request only if a percentage really
 * changed. OK and Cancel override the QDialog versions without calling them, so they set no dialog
 * result and only post the end message to the owner.
 */
#include "view/print_dialogs/print_scale_dlg.h"

#include "platform/message_box.h"
#include "platform/messages.h"
#include "view/form_view/view_host.h"
#include "widgets/controls/control_owner.h"
#include "widgets/controls/spin_edit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

const char *const kPrintScaleCaption = "印刷縮尺の調整";

namespace {

// A percentage typed in full: an integer within 80..120, nothing else.
std::optional<int> ReadScale(const QString &text) {
    bool ok = false;
    // Blanks around the number are accepted, so " 95 " gives 95. An empty text, "95.5" and "79"
    // give no value.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok || value < kMinPrintScale || value > kMaxPrintScale)
        return std::nullopt;
    return value;
}

// The value the edit means; a text that is none shows the kept value again.
int TakeScale(CSpinEdit *edit, int kept) {
    // With 100 kept, "130" returns 100 and the edit shows 100 again; "095" returns 95 and is
    // rewritten as "95".
    const int value = ReadScale(edit->text()).value_or(kept);
    const QString shown = QString::number(value);
    if (edit->text() != shown)
        edit->setText(shown);
    return value;
}

} // namespace

CPrintScaleDlg::CPrintScaleDlg(QWidget *parent) : QDialog(parent) {
    controls::SetControlId(this, IDD_PRINT_SCALE);
    setWindowTitle(QString::fromUtf8(kPrintScaleCaption));

    auto *text = new QLabel(
        QStringLiteral(
            "印刷結果の左上と右下のずれの量が違う場合、印刷結果と表示が合うように縮尺値を入力してください"),
        this);
    text->setWordWrap(true);
    text->setMinimumWidth(300);
    m_editScaleX = new CSpinEdit(IDC_SCALE_X, this);
    m_editScaleY = new CSpinEdit(IDC_SCALE_Y, this);
    for (CSpinEdit *edit : {m_editScaleX, m_editScaleY}) {
        edit->setAlignment(Qt::AlignRight);
        edit->setFixedWidth(72);
    }
    m_checkSample = new QCheckBox(QStringLiteral("サンプルデータ表示"), this);
    controls::SetControlId(m_checkSample, IDC_SAMPLE_DATA);
    m_btnOK = new QPushButton(QStringLiteral("OK"), this);
    controls::SetControlId(m_btnOK, IDOK);
    m_btnCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    controls::SetControlId(m_btnCancel, IDCANCEL);
    m_btnOK->setDefault(true);
    m_btnCancel->setAutoDefault(false);

    auto *values = new QGridLayout;
    values->addWidget(new QLabel(QStringLiteral("横方向："), this), 0, 0);
    values->addWidget(m_editScaleX, 0, 1);
    values->addWidget(new QLabel(QStringLiteral("%"), this), 0, 2);
    values->addWidget(new QLabel(QStringLiteral("縦方向："), this), 1, 0);
    values->addWidget(m_editScaleY, 1, 1);
    values->addWidget(new QLabel(QStringLiteral("%"), this), 1, 2);
    values->setColumnStretch(3, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(text);
    left->addLayout(values);
    left->addWidget(m_checkSample);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(m_editScaleX, m_editScaleY);
    setTabOrder(m_editScaleY, m_checkSample);
    setTabOrder(m_checkSample, m_btnOK);
    setTabOrder(m_btnOK, m_btnCancel);

    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Must come last, as it fills the edits created above. The values that Cancel restores are
    // therefore those at construction, not at the first showing.
    OnInitDialog();
}

CPrintScaleDlg::~CPrintScaleDlg() {
    // The edits are child widgets, deleted only in the base destructor, when this class's part of
    // the object is already gone. The flags are cleared while this object can still take a
    // message.
    m_editScaleX->m_bNotify = false;
    m_editScaleY->m_bNotify = false;
}

void CPrintScaleDlg::OnInitDialog() {
    m_editScaleX->SetRange(kMinPrintScale, kMaxPrintScale);
    m_editScaleY->SetRange(kMinPrintScale, kMaxPrintScale);
    // Without a view host both saved values stay at their default of 100, and the edits show that.
    if (const CViewHost *app = GetViewHost()) {
        m_nSavedScaleX = app->m_nPrintScaleX;
        m_nSavedScaleY = app->m_nPrintScaleY;
    }
    m_editScaleX->setText(QString::number(m_nSavedScaleX));
    m_editScaleY->setText(QString::number(m_nSavedScaleY));
}

LRESULT CPrintScaleDlg::OnMessage(UINT msg, WPARAM, LPARAM) {
    // The message does not need to say which edit it came from, because storeValues() reads both.
    if (msg == UM_VALUEENTERED)
        OnValueChanged();
    return 0;
}

bool CPrintScaleDlg::storeValues() {
    CViewHost *app = GetViewHost();
    if (!app)
        return false;
    // An unusable text falls back to the percentage now in force, not to the one from the opening.
    const int x = TakeScale(m_editScaleX, app->m_nPrintScaleX);
    const int y = TakeScale(m_editScaleY, app->m_nPrintScaleY);
    // Compared before the assignments below, which would make both sides equal. Entering 98 over
    // 100 gives true; reporting 98 once more gives false and causes no redraw.
    const bool changed = x != app->m_nPrintScaleX || y != app->m_nPrintScaleY;
    app->m_nPrintScaleX = x;
    app->m_nPrintScaleY = y;
    return changed;
}

void CPrintScaleDlg::OnValueChanged() {
    if (storeValues())
        platform::SendMessage(m_pNotifyWnd, UM_REDRAW);
}

void CPrintScaleDlg::postEnd() {
    // Posted rather than sent, so accept() or reject() has returned before the owner handles the
    // message and ends the dialog.
    platform::PostMessage(controls::FindOwnerTarget(this), UM_ENDPRINTSCALE);
}

void CPrintScaleDlg::accept() {
    // Picks up a text that was typed but not yet reported through UM_VALUEENTERED.
    storeValues();
    postEnd();
}

void CPrintScaleDlg::reject() {
    // Undoes what storeValues() wrote while the dialog was open; this has to happen before the
    // owner is told to end it.
    if (CViewHost *app = GetViewHost()) {
        app->m_nPrintScaleX = m_nSavedScaleX;
        app->m_nPrintScaleY = m_nSavedScaleY;
    }
    postEnd();
}
