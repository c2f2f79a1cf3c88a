#pragma once
// The modeless tool box of a field split: five push-like choices for the
// divider sub-mode, OK and Cancel. It only tells its owner; the owner ends
// the split and destroys it.
#include "platform/message_target.h"

#include <QDialog>

class QButtonGroup;

class CGuideLineDlg : public QDialog {
public:
    explicit CGuideLineDlg(QWidget *parent = nullptr);
    QButtonGroup *Tools() const { return m_group; }

    int m_nTool = -1;
    platform::MessageTarget *m_hWndNotify = nullptr;

protected:
    void accept() override; // posts UM_ENDSPLIT 1
    void reject() override; // posts UM_ENDSPLIT 0

private:
    QButtonGroup *m_group = nullptr;
};
