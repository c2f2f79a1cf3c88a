#pragma once
// The frame's toolbar classes: the main bar, whose buttons may show texts,
// and the format bar with its font-name and size boxes.
#include <QComboBox>
#include <QToolBar>

class CTextToolBar : public QToolBar {
  public:
    using QToolBar::QToolBar;
    // The button at index shows text under its image.
    void SetButtonText(int index, const QString &text);
    // No button shows a text any more.
    void RemoveButtonTexts();
};

class CFormatToolBar : public QToolBar {
  public:
    explicit CFormatToolBar(const QString &title, QWidget *parent = nullptr);
    QComboBox *m_wndFontName = nullptr; // the faces of the printer, sorted
    QComboBox *m_wndFontSize = nullptr; // "6" .. "72"; entry i is size i + 6
};

constexpr int kFirstFontSize = 6;
constexpr int kLastFontSize = 72;
