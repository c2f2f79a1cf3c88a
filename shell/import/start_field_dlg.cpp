/*
 * Lets the user pick one input field from a list and leaves its start-field text in m_strSelected.
 * The list is filled once in the constructor, and every change of selection updates both the text
 * and the select button. The caller reads the text only after IDOK, since a cancelled dialog can
 * still hold the last selection.
 */
#include "shell/import/start_field_dlg.h"

#include "platform/message_box.h"
#include "platform/window_layer/modal_dialog.h"
#include "platform/sjis.h"
#include "shell/import/start_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CStartFieldDlg::CStartFieldDlg(const CFieldAttrList &list, QWidget *parent) : QDialog(parent), m_list(list) {
    setObjectName(QStringLiteral("StartFieldDlg"));
    setWindowTitle(QStringLiteral("取り込み開始フィールドの選択"));
    setFixedSize(230, 288);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("フィールド一覧："), this));
    m_listBox = new QListWidget(this);
    m_listBox->setObjectName(QStringLiteral("fields"));
    layout->addWidget(m_listBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnSelect = new QPushButton(QStringLiteral("選択"), this);
    m_btnSelect->setObjectName(QStringLiteral("select"));
    m_btnSelect->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    buttons->addWidget(m_btnSelect);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    int position = 0;
    for (int32_t number : m_list.m_arrOrder) {
        // Counts before the filter, so the number shown is the place among all fields: if the
        // second is no input field, the list reads [1], [3]. This is the position the " f" form
        // uses as well.
        ++position;
        const FieldAttrRec *rec = m_list.FindField(number);
        if (!rec || !IsInputField(*rec))
            continue;
        std::string text = StartFieldText(m_list, number);
        // The list shows "f3", the number form keeps its leading blank.
        const std::string shown = text.starts_with(' ') ? text.substr(1) : text;
        auto *item = new QListWidgetItem(QStringLiteral("[%1]\t").arg(position) + platform::SjisToQString(shown));
        // The item carries the original Shift-JIS bytes, including the leading blank that the
        // shown text lacks. Without that blank " f3" would later be looked up as a field name.
        item->setData(Qt::UserRole, QByteArray(text.data(), qsizetype(text.size())));
        m_listBox->addItem(item);
    }
    // Nothing is selected yet; the selection handler enables the button once there is a text to
    // return.
    m_btnSelect->setEnabled(false);
    connect(m_listBox, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem *> chosen = m_listBox->selectedItems();
        if (chosen.isEmpty()) {
            m_strSelected.clear();
            m_btnSelect->setEnabled(false);
            return;
        }
        const QByteArray bytes = chosen.front()->data(Qt::UserRole).toByteArray();
        m_strSelected.assign(bytes.constData(), size_t(bytes.size()));
        m_btnSelect->setEnabled(true);
    });
    connect(m_listBox, &QListWidget::itemDoubleClicked, this, [this] {
        // The first click of a double click normally selects the item, so the text is set by now;
        // the check prevents accepting without one.
        if (m_btnSelect->isEnabled())
            accept();
    });
    connect(m_btnSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CStartFieldDlg::DoModal() {
    return platform::RunModalDialog(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}
