/*
 * Builds the whole version box in its constructor: an icon beside two lines of text, and below
 * them an OK button that accepts the dialog.
 */
#include "shell/app/about_dlg.h"

#include "platform/message_box.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(kAboutCaption));

    auto *icon = new QLabel(this);
    // The program's icon: the window's own, which comes from the main
    // window it belongs to (or the application's).
    QIcon appIcon = windowIcon();
    // With neither a window icon nor an application icon the label would stay blank, so the
    // style's information icon stands in.
    if (appIcon.isNull())
        appIcon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    icon->setPixmap(appIcon.pixmap(32, 32));

    m_productLine = new QLabel(platform::ProductName() + QLatin1Char(' ') + QString::fromUtf8(kProductVersion), this);
    m_secondLine = new QLabel(QStringLiteral("Copyright (C) Corvenalia"), this);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    // The inner layouts are made without a parent; adding them to the outer layout, which is set
    // on the dialog, passes their ownership on.
    auto *texts = new QVBoxLayout;
    texts->addWidget(m_productLine);
    texts->addWidget(m_secondLine);
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}
