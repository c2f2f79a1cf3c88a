/*
 * Plays the owner of the attribute panel and exchanges messages with it in both directions. Fields
 * go into the shared list first; SendList and Select then push the list, the selection and the
 * name to the panel. What the panel asks comes back through OnMessage, which logs the message and
 * answers from that same list.
 */
#include "support/test_panel_host.h"

#include "model/attr/formula.h"
#include "platform/messages.h"

#include <algorithm>

TestPanelHost::TestPanelHost() {
    resize(kAttrPanelWidth, 520);
    panel = new CvlAttrView(this);
    panel->setGeometry(0, 0, kAttrPanelWidth, 520);
    panel->OnInitialUpdate();
}

TestPanelHost::~TestPanelHost() {
    // Deleted here, while list and m_fields still exist: members are destroyed before the QWidget
    // base gets to delete its children.
    delete panel;
    panel = nullptr;
}

int TestPanelHost::AddField(const std::string &name, const std::string &face, int size) {
    // The list is given the field's address, and a deque keeps addresses stable when it grows at
    // the end.
    CField &f = m_fields.emplace_back();
    // The number is the current count plus one, so numbers are unique as long as no field has been
    // removed.
    f.attr.nFieldNo = int16_t(list.GetCount() + 1);
    list.AddField(&f, face.empty() ? std::string("\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e") : face, 0,
                  400, 0, size, 0, 0, 0, 0);
    FieldAttrRec &rec = *list.GetAt(list.GetCount() - 1);
    if (!name.empty())
        CopyFixedName(rec.szName, kFieldNameSize, name);
    else
        rec.wNameFlags = 0;
    return rec.nFieldNo;
}

FieldAttrRec &TestPanelHost::Rec(int number) { return *list.FindField(number); }

void TestPanelHost::RemoveField(int number) { list.RemoveField(number); }

void TestPanelHost::Select(const std::vector<int> &numbers) {
    std::vector<FieldAttrRec *> recs;
    for (int n : numbers)
        if (FieldAttrRec *r = list.FindField(n))
            recs.push_back(r);
    // recs is a local, so its address is good only while this call runs.
    platform::SendMessage(panel, UM_SETATTRSELECTION, 0, platform::ToLParam(&recs));
    std::string name;
    // The name is sent only for a single selection; none or several send an empty string. An
    // unnamed field with order index 2 gives " f3".
    if (recs.size() == 1)
        name = (recs[0]->wNameFlags & ATTR_NAME_SET) ? std::string(recs[0]->szName)
                                                      : " f" + std::to_string(list.GetOrderIndex(recs[0]->nFieldNo) + 1);
    platform::SendMessage(panel, UM_SETFIELDNAME, 0, platform::ToLParam(name.c_str()));
}

void TestPanelHost::SendList() { platform::SendMessage(panel, UM_SETATTRLIST, 0, platform::ToLParam(&list)); }

LRESULT TestPanelHost::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    received.push_back(msg);
    switch (msg) {
    case UM_GETATTRLIST:
        return platform::ToLParam(&list);
    case UM_CHECKFORMULAREF: {
        // As the view: the examined field's formula, followed through every
        // formula it reaches, must not name the target.
        const FieldAttrRec *rec = list.FindField(int32_t(wParam));
        // A field that is unknown or has no formula answers 1, since it cannot reach the target.
        return rec && rec->pFormula ? rec->pFormula->CheckRefs(this, int32_t(lParam)) : 1;
    }
    case UM_RESETATTRGROUP:
        resetGroups.push_back(wParam);
        return 0;
    default:
        return 0;
    }
}

int TestPanelHost::count(UINT msg) const { return int(std::count(received.begin(), received.end(), msg)); }
