#pragma once
// The version box of the help menu.
#include <QDialog>

class QLabel;

constexpr char kAboutCaption[] = "ﾊﾞｰｼﾞｮﾝ情報(ルミナリス)";
constexpr char kProductVersion[] = "v.1.0 (R1a)";

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget *parent = nullptr);

    QLabel *m_productLine = nullptr; // product name and version
    QLabel *m_secondLine = nullptr;
};
