#pragma once
// A stand-in for the splitter and the form view around the attribute panel:
// it holds a real CFieldAttrList with template fields, answers the messages
// the panel relays (the list, the formula cycle check) as the view does,
// sends the panel selections and names as the view does, and records what
// reached it.
#include "model/attr/field_attr_list.h"
#include "platform/formdef/formdef.h"
#include "platform/message_target.h"
#include "shell/panel/attr_view.h"

#include <QWidget>

#include <deque>
#include <string>
#include <vector>

class TestPanelHost : public QWidget, public platform::MessageTarget {
  public:
    TestPanelHost();
    ~TestPanelHost() override;

    // A field with the next number, in the given face (Shift-JIS) and size;
    // named when name is not empty (Shift-JIS). Returns its number.
    int AddField(const std::string &name = {}, const std::string &face = {}, int size = 11);
    FieldAttrRec &Rec(int number);
    // Removes the field as the view's delete does, without telling the panel.
    void RemoveField(int number);

    // The selection and the name, as the view sends them.
    void Select(const std::vector<int> &numbers);
    void SendList();

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int count(UINT msg) const;

    CFieldAttrList list;
    CvlAttrView *panel = nullptr;
    std::vector<UINT> received;
    std::vector<WPARAM> resetGroups;

  private:
    std::deque<CField> m_fields;
};
