/*
 * Shows the environment settings on two tab pages and writes them back when the user presses OK.
 * InitPages() loads each page from the settings, the pages hold the edits in their controls and in
 * a working copy of the default field record, and OnOK() collects both before accepting. Each page
 * remembers the settings it loaded, so loading must come before saving. The editor for the default
 * record is supplied from outside through one program-wide function object.
 */
#include "shell/dialogs/settings_dlg.h"

#include "platform/message_box.h"
#include "platform/window_layer/modal_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A group box holding radios numbered 0.. in the button group.
QGroupBox *RadioGroup(QWidget *parent, const QString &title, const QStringList &texts, QButtonGroup *&group,
                      const char *namePrefix) {
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(box);
    // The box owns the group, so the pointer handed back through the reference is valid only as
    // long as the box.
    group = new QButtonGroup(box);
    for (int i = 0; i < texts.size(); ++i) {
        auto *radio = new QRadioButton(texts[i], box);
        radio->setObjectName(QString::fromLatin1(namePrefix) + QString::number(i));
        // The id equals the position in the text list, and that id is what the settings store.
        // Reordering the texts would change the meaning of saved values.
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    return box;
}

// Checks radio `index`, or none when no radio has that number.
void CheckRadio(QButtonGroup *group, int index) {
    // An exclusive group refuses to uncheck its checked radio, so exclusivity is lifted while the
    // states are set. With four radios, index 5 then leaves all of them off.
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(group->id(b) == index);
    group->setExclusive(true);
}

// The checked radio, or `keep` when none is checked.
int CheckedRadio(const QButtonGroup *group, int keep) {
    // Qt returns -1 when no radio is checked, which is why a negative id selects the fallback.
    const int id = group->checkedId();
    return id >= 0 ? id : keep;
}

// A function-local static is built on first use, so setting the editor does not depend on the
// order in which other statics start. The reference lets the setter assign to it.
CEnvSettingsDlg::FieldDefaultsEditor &DefaultsEditor() {
    static CEnvSettingsDlg::FieldDefaultsEditor editor;
    return editor;
}

} // namespace

// ---------------------------------------------------------------- 画像

CEnvImagePage::CEnvImagePage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EnvImagePage"));
    auto *layout = new QVBoxLayout(this);

    QGroupBox *rotation = RadioGroup(this, QStringLiteral("画像回転"),
                                     {QStringLiteral("なし(&N)"), QStringLiteral("左90度(&L)"),
                                      QStringLiteral("右90度(&R)"), QStringLiteral("180度(&U)")},
                                     m_grpRotation, "rotation");
    QGroupBox *skew = RadioGroup(this, QStringLiteral("画像の傾き補正"),
                                 {QStringLiteral("補正なし(&O)"), QStringLiteral("全体の補正(&T)")}, m_grpSkew, "skew");
    // Kept for their values; the user does not choose them here.
    rotation->hide();
    // Neither box is added to the layout; as children of the page they still live and keep their
    // radios' states.
    skew->hide();

    auto *scaleRow = new QHBoxLayout;
    scaleRow->addWidget(new QLabel(QStringLiteral("画像読込時の表示縮尺"), this));
    m_cbScale = new QComboBox(this);
    m_cbScale->setObjectName(QStringLiteral("scale"));
    // The index in this list is the stored nDisplayScale: 0 is automatic, 2 is 50 %. New scales
    // can only go at the end without shifting saved values.
    m_cbScale->addItems({QStringLiteral("自動"), QStringLiteral("100 %"), QStringLiteral("50 %"),
                         QStringLiteral("25 %"), QStringLiteral("16.67%"), QStringLiteral("12.5 %"),
                         QStringLiteral("8.33%"), QStringLiteral("6.25%")});
    scaleRow->addWidget(m_cbScale);
    scaleRow->addStretch();
    layout->addLayout(scaleRow);

    m_chkAutoFields = new QCheckBox(QStringLiteral("画像読み込み時に罫線を抽出しフィールドを自動生成する"), this);
    m_chkAutoFields->hide();

    layout->addWidget(RadioGroup(this, QStringLiteral("画像の表示方法"),
                                 {QStringLiteral("グレー階調表示(&G)"), QStringLiteral("白黒表示(&M)")}, m_grpDisplay,
                                 "display"));
    layout->addStretch();
}

void CEnvImagePage::LoadSettings(const EnvSettings &env) {
    m_loaded = env;
    CheckRadio(m_grpRotation, env.nLoadRotation);
    CheckRadio(m_grpSkew, env.nSkewCorrect);
    // The eight scales accept 0 to 7. A stored 8 selects nothing, and SaveSettings then writes 8
    // back unless the user picks a scale.
    m_cbScale->setCurrentIndex(env.nDisplayScale >= 0 && env.nDisplayScale < m_cbScale->count() ? env.nDisplayScale
                                                                                                : -1);
    m_chkAutoFields->setChecked(env.bAutoFields == 1);
    // Zero means grey scale and any other value black and white, so one of the two radios is
    // checked after loading.
    CheckRadio(m_grpDisplay, env.nDisplayMode == 0 ? 0 : 1);
}

void CEnvImagePage::SaveSettings(EnvSettings &env) const {
    env.nLoadRotation = CheckedRadio(m_grpRotation, m_loaded.nLoadRotation);
    env.nSkewCorrect = CheckedRadio(m_grpSkew, m_loaded.nSkewCorrect);
    const int scale = m_cbScale->currentIndex();
    // An index of -1 means the user left an unlisted scale alone, so the loaded number is kept.
    env.nDisplayScale = scale >= 0 ? scale : m_loaded.nDisplayScale;
    env.bAutoFields = m_chkAutoFields->isChecked() ? 1 : 0;
    env.nDisplayMode = m_grpDisplay->checkedId() == 0 ? 0 : 1;
}

// ---------------------------------------------------------------- フィールド

CEnvFieldPage::CEnvFieldPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EnvFieldPage"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup(this, QStringLiteral("フィールド作成時のフォントサイズ設定"),
                                 {QStringLiteral("フィールドサイズに合わせる"), QStringLiteral("初期設定を使用する")},
                                 m_grpFontSize, "fontsize"));

    auto *dotted = new QGroupBox(QStringLiteral("フィールド自動作成時の罫線判定条件"), this);
    auto *dottedLayout = new QVBoxLayout(dotted);
    m_chkDottedSeparators = new QCheckBox(QStringLiteral("点線桁区切りを有効にする"), dotted);
    dottedLayout->addWidget(m_chkDottedSeparators);
    dotted->hide();

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("フィールドの初期値を変更する\n(初期値に戻すボタンで有効）"), this));
    m_btnDefaults = new QPushButton(QStringLiteral("設定..."), this);
    m_btnDefaults->setObjectName(QStringLiteral("defaults"));
    // Evaluated once, when the page is built: the editor has to be set before the dialog is
    // created for the button to be usable.
    m_btnDefaults->setEnabled(static_cast<bool>(CEnvSettingsDlg::GetFieldDefaultsEditor()));
    connect(m_btnDefaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
    row->addWidget(m_btnDefaults);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
}

void CEnvFieldPage::LoadSettings(const EnvSettings &env) {
    m_loaded = env;
    m_chkDottedSeparators->setChecked(env.bDottedSeparators != 0);
    CheckRadio(m_grpFontSize, env.nNewFieldFontSize);
}

void CEnvFieldPage::SaveSettings(EnvSettings &env) const {
    // A value the checkbox cannot show (other than 0 and 1) stays as it was.
    const bool dotted = m_chkDottedSeparators->isChecked();
    // Only a real change of the tick writes 0 or 1. A loaded 2 shows as ticked and is saved as 2
    // if left alone, but becomes 0 once unticked.
    if (dotted != (m_loaded.bDottedSeparators != 0))
        env.bDottedSeparators = dotted ? 1 : 0;
    else
        env.bDottedSeparators = m_loaded.bDottedSeparators;
    env.nNewFieldFontSize = CheckedRadio(m_grpFontSize, m_loaded.nNewFieldFontSize);
}

void CEnvFieldPage::OnDefaults() {
    const auto &editor = CEnvSettingsDlg::GetFieldDefaultsEditor();
    if (!editor)
        return;
    // The editor works on a second copy, so cancelling it discards partial edits. Even an accepted
    // record stays on the page until the settings dialog itself is closed with OK.
    FieldAttrRec copy = m_defAttr;
    if (editor(this, copy))
        m_defAttr = copy;
}

// ---------------------------------------------------------------- dialog

void CEnvSettingsDlg::SetFieldDefaultsEditor(FieldDefaultsEditor editor) { DefaultsEditor() = std::move(editor); }

const CEnvSettingsDlg::FieldDefaultsEditor &CEnvSettingsDlg::GetFieldDefaultsEditor() { return DefaultsEditor(); }

// Holds a reference to the settings, which must outlive the dialog. Cancel goes straight to
// QDialog::reject and never reaches the code that writes.
CEnvSettingsDlg::CEnvSettingsDlg(CVorlanSettings &settings, QWidget *parent) : QDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("EnvSettingsDlg"));
    setWindowTitle(QStringLiteral("環境設定"));
    setFixedSize(389, 356);
    auto *layout = new QVBoxLayout(this);
    m_tab = new QTabWidget(this);
    m_tab->setObjectName(QStringLiteral("tabs"));
    layout->addWidget(m_tab);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnOK = new QPushButton(QStringLiteral("OK"), this);
    m_btnOK->setObjectName(QStringLiteral("ok"));
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    m_btnCancel->setObjectName(QStringLiteral("cancel"));
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons);
    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    InitPages();
}

void CEnvSettingsDlg::InitPages() {
    // Created without a parent because addTab() hands each page to the tab widget, which then
    // deletes it.
    m_pageImage = new CEnvImagePage;
    m_pageField = new CEnvFieldPage;
    m_tab->addTab(m_pageImage, QStringLiteral("画像"));
    m_tab->addTab(m_pageField, QStringLiteral("フィールド"));
    m_tab->setCurrentIndex(0);
    m_pageImage->LoadSettings(m_settings.m_env);
    m_pageField->LoadSettings(m_settings.m_env);
    // The default record is not part of EnvSettings, so LoadSettings does not cover it and it is
    // copied separately here and in OnOK().
    m_pageField->m_defAttr = m_settings.m_defFieldAttr;
}

void CEnvSettingsDlg::OnOK() {
    // Each page writes only the members it shows or hides controls for, so both can fill the same
    // m_env and its other members keep their values.
    m_pageImage->SaveSettings(m_settings.m_env);
    m_pageField->SaveSettings(m_settings.m_env);
    m_settings.m_defFieldAttr = m_pageField->m_defAttr;
    // Comes after the writes, so the settings are complete when the modal loop ends and DoModal()
    // returns IDOK.
    accept();
}

int CEnvSettingsDlg::DoModal() {
    // Any result other than Accepted, such as Esc or the title-bar button, counts as cancelled.
    return platform::RunModalDialog(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}
