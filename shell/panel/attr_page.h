#pragma once
// What every attribute page shares: the page protocol (load a selection,
// blank what is mixed, remember what is uniform and what the user touched,
// write back), the focus passing to and from its host, and the blank states
// of its controls.
#include "model/attr/field_attr_rec.h"
#include "platform/message_target.h"
#include "widgets/controls/click_notify_button.h"

#include <QWidget>

#include <vector>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QRadioButton;

using AttrRecs = std::vector<FieldAttrRec *>;

// The page check box. A mixed box is three-state; a click cycles it
// unchecked, checked, indeterminate, unchecked (Qt's own cycle runs the other
// way round).
class CAttrCheckBox : public CClickNotifyButton {
  public:
    using CClickNotifyButton::CClickNotifyButton;
    // Two-state and showing the value.
    void SetValue(bool checked);
    // Three-state and indeterminate.
    void SetMixed();

  protected:
    void nextCheckState() override;
};

class CAttrPage : public QWidget, public platform::MessageTarget {
  public:
    explicit CAttrPage(QWidget *parent = nullptr);

    // Shows the values of the records (read during the call only). An empty
    // selection changes nothing.
    virtual void LoadFromSelection(const AttrRecs &sel) = 0;
    // Writes the members the user touched into every record.
    virtual void ApplyToSelection(const AttrRecs &sel) = 0;
    // After m_bInPanel is set: the defaults dialog has no reset buttons.
    virtual void OnCreatePage() {}

    virtual QWidget *FirstControl() const = 0;
    virtual QWidget *LastControl() const = 0;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    BOOL m_bReady = 0;
    // Set for a member that was uniform at the last load or touched since.
    int m_nMask = 0;
    // The members the user changed since the last load: only these are
    // written, so a value the page shows coerced never reaches a record.
    int m_nTouched = 0;
    BOOL m_bInPanel = 1;

  protected:
    // Marks the member and tells the tab control (UM_ATTRCHANGED 0, id).
    LRESULT Changed(int bit, int id);
    LRESULT SendToParent(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Tab on the last control leaves the page forwards, Shift+Tab on the
    // first gives the focus to the tab strip.
    bool focusNextPrevChild(bool next) override;
    // Whether w is outer or lies inside it.
    static bool Contains(const QWidget *outer, const QWidget *w);
};

// Radio groups: ids are the values; -1 checks none.
void SetRadioValue(QButtonGroup *group, int value);
int RadioValue(const QButtonGroup *group);
QRadioButton *NewRadio(int id, const char *utf8Text, QWidget *parent);
// The reset button 1006 of the layout, font and field-control pages.
QAbstractButton *NewResetButton(QWidget *parent);
// A Japanese text of the program (UTF-8 in the source).
QString Tr8(const char *utf8);
