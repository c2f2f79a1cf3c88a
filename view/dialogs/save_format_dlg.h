#pragma once
// Chooses an image file format: BMP, or TIFF with its compression. The
// compression choices are enabled only for TIFF.
#include <QDialog>

class QRadioButton;
class QLabel;

class CSaveFormatDlg : public QDialog {
public:
    explicit CSaveFormatDlg(QWidget *parent = nullptr);
    // Reads the format choice and enables the compression choices to match.
    void OnFormatClicked();

    QRadioButton *m_rbNone = nullptr; // 1139
    QRadioButton *m_rbG3 = nullptr;   // 1140
    QRadioButton *m_rbG4 = nullptr;   // 1141
    QLabel *m_lblCompression = nullptr; // 1142
    QRadioButton *m_rbBmp = nullptr;  // 1143
    QRadioButton *m_rbTiff = nullptr; // 1144
};
