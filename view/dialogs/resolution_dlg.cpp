/*
 * Asks for one of the fixed resolutions and returns it as a plain number. AskImageResolution runs
 * the dialog on the stack, accept turns the list position into m_nDpi, and the value is read
 * before the dialog goes out of scope.
 */
#include "view/dialogs/resolution_dlg.h"

#include "platform/window_layer/modal_dialog.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

CResolutionDlg::CResolutionDlg(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ResolutionDlg"));
    setWindowTitle(QStringLiteral("解像度の指定"));
    setModal(true);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    auto *note = new QLabel(QStringLiteral("この画像ファイルの解像度は200dpi未満になっています"), this);
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("1018"));
    // Filled in array order, because accept uses the list position as the index into kResolutions.
    for (int dpi : kResolutions)
        m_list->addItem(QStringLiteral("%1dpi").arg(dpi));
    m_list->setCurrentIndex(0);
    auto *hint = new QLabel(QStringLiteral("解像度を変更する場合は、下のリストから選択してください"), this);
    hint->setWordWrap(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(note, 0, 0);
    grid->addWidget(hint, 1, 0);
    grid->addWidget(m_list, 2, 0, Qt::AlignLeft);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 1, 3, 1);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // 195 x 91 dialog units, from the font's average character size.
    const QFontMetrics fm(font());
    const int du = fm.averageCharWidth(), dv = fm.height();
    // A dialog unit is a quarter of the average character width and an eighth of its height. With
    // 8 by 16 pixels this gives 390 by 182. Multiplying first keeps the integer division from
    // losing the fraction early.
    setMinimumSize(195 * du / 4, 91 * dv / 8);
}

void CResolutionDlg::accept() {
    const int i = m_list->currentIndex();
    // Position 2 gives 400; no selection (-1) falls back to 200.
    m_nDpi = i >= 0 && i < int(std::size(kResolutions)) ? kResolutions[i] : kResolutions[0];
    QDialog::accept();
}

int AskImageResolution(QWidget *parent) {
    CResolutionDlg dlg(parent);
    if (platform::RunModalDialog(dlg) != QDialog::Accepted)
        return 0;
    return dlg.m_nDpi;
}
