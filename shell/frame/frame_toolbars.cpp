/*
 * Switches toolbar buttons between icon only and icon with text below, and builds the font name
 * and size boxes of the format bar. Both boxes start with no entry chosen, and nothing here reacts
 * to a choice; their owner connects the signals.
 */
#include "shell/frame/frame_toolbars.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QToolButton>

void CTextToolBar::SetButtonText(int index, const QString &text) {
    QList<QAction *> list = actions();
    // The index counts separators too, since they are actions of the bar.
    if (index < 0 || index >= list.size())
        return;
    list[index]->setIconText(text);
    // A separator has no tool button, so the cast gives null and only its icon text changes.
    if (auto *button = qobject_cast<QToolButton *>(widgetForAction(list[index])))
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

void CTextToolBar::RemoveButtonTexts() {
    for (QAction *action : actions())
        if (auto *button = qobject_cast<QToolButton *>(widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

CFormatToolBar::CFormatToolBar(const QString &title, QWidget *parent) : QToolBar(title, parent) {
    QFont boxFont(QStringLiteral("IPAPGothic"));
    boxFont.setPixelSize(12);

    m_wndFontName = new QComboBox(this);
    m_wndFontName->setObjectName(QStringLiteral("FontNameBox"));
    m_wndFontName->setEditable(true);
    m_wndFontName->setInsertPolicy(QComboBox::NoInsert);
    m_wndFontName->setFont(boxFont);
    m_wndFontName->setFixedWidth(180);
    m_wndFontName->setMaxVisibleItems(16);
    // On this system the printer offers the same faces as the screen.
    QStringList faces = QFontDatabase::families();
    faces.sort(Qt::CaseInsensitive);
    m_wndFontName->addItems(faces);
    m_wndFontName->setCurrentIndex(-1);

    m_wndFontSize = new QComboBox(this);
    m_wndFontSize->setObjectName(QStringLiteral("FontSizeBox"));
    m_wndFontSize->setEditable(true);
    // Typed text must not become an entry, or index and size would no longer match.
    m_wndFontSize->setInsertPolicy(QComboBox::NoInsert);
    m_wndFontSize->setFont(boxFont);
    m_wndFontSize->setCompleter(nullptr); // "1" must stay "1", not become "10"
    m_wndFontSize->setFixedWidth(56);
    // Sizes run without gaps, so 12 is entry 6 and the last entry, 66, is 72.
    for (int size = kFirstFontSize; size <= kLastFontSize; ++size)
        m_wndFontSize->addItem(QString::number(size));
    m_wndFontSize->setCurrentIndex(-1);
}
