/*
 * Builds the choice of BMP or TIFF and, for TIFF, one of three compressions. A click on a format
 * runs OnFormatClicked, which enables the compression row for TIFF only; the result is read from
 * the radio buttons after OK.
 */
#include "view/dialogs/save_format_dlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

CSaveFormatDlg::CSaveFormatDlg(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SaveFormatDlg"));
    setWindowTitle(QStringLiteral("保存形式指定"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("保存形式を指定してください"), this));
    // Radio buttons with one parent exclude each other by default. Two groups keep the choices
    // apart, so picking G4 does not uncheck TIFF.
    auto *formats = new QButtonGroup(this);
    m_rbBmp = new QRadioButton(QStringLiteral("BMP形式"), this);
    m_rbTiff = new QRadioButton(QStringLiteral("TIFF形式"), this);
    formats->addButton(m_rbBmp);
    formats->addButton(m_rbTiff);
    layout->addWidget(m_rbBmp);
    layout->addWidget(m_rbTiff);
    m_lblCompression = new QLabel(QStringLiteral("TIFF圧縮形式"), this);
    layout->addWidget(m_lblCompression);
    auto *compressions = new QButtonGroup(this);
    m_rbNone = new QRadioButton(QStringLiteral("無圧縮"), this);
    m_rbG3 = new QRadioButton(QStringLiteral("G3形式"), this);
    m_rbG4 = new QRadioButton(QStringLiteral("G4形式"), this);
    for (QRadioButton *b : {m_rbNone, m_rbG3, m_rbG4}) {
        compressions->addButton(b);
        layout->addWidget(b);
    }
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // clicked is not emitted by setChecked, so a choice preset in code leaves the compression row
    // as it was until OnFormatClicked runs.
    connect(m_rbBmp, &QRadioButton::clicked, this, [this] { OnFormatClicked(); });
    connect(m_rbTiff, &QRadioButton::clicked, this, [this] { OnFormatClicked(); });
}

void CSaveFormatDlg::OnFormatClicked() {
    const bool tiff = m_rbTiff->isChecked();
    // Disabling keeps the checked compression, so it is still there on return to TIFF. The list
    // type is spelled out because labels and radio buttons share no deduced pointer type.
    for (QWidget *w : std::initializer_list<QWidget *>{m_lblCompression, m_rbNone, m_rbG3, m_rbG4})
        w->setEnabled(tiff);
}
