#pragma once
// The resolution question for an opened image whose own resolution is not
// usable: a list of the four resolutions the program works at.
#include <QDialog>

class QComboBox;

class CResolutionDlg : public QDialog {
public:
    explicit CResolutionDlg(QWidget *parent = nullptr);

    // The resolution of each list position.
    static constexpr int kResolutions[4] = {200, 300, 400, 600};
    static constexpr int kListId = 1018;

    QComboBox *List() const { return m_list; }
    // OK: the chosen resolution becomes m_nDpi.
    void accept() override;

    int m_nDpi = 0; // valid after OK
private:
    QComboBox *m_list = nullptr;
};

// Asks through the modal-dialog layer; the chosen resolution, 0 for Cancel.
int AskImageResolution(QWidget *parent = nullptr);
