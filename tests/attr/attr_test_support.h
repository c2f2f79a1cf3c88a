#pragma once
// Shared pieces of the field attribute tests: a window that answers the
// formula messages, and a list builder with real template fields.
#include "model/attr/field_attr_list.h"
#include "model/attr/formula.h"
#include "platform/formdef/formdef.h"
#include "platform/message_target.h"
#include "platform/messages.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace attrtest {

// Answers UM_GETFIELDVALUE from a table of values or, for a field with a
// formula, by evaluating it (as the view does), and UM_CHECKFORMULAREF by
// running the referenced field's formula check. Records what it was asked.
class FieldValueWindow : public platform::MessageTarget {
public:
    std::map<int32_t, double> values;
    std::map<int32_t, CFormula *> formulas;
    std::map<int32_t, LRESULT> checkAnswers; // fixed answers, for fields without a formula
    std::vector<int32_t> asked;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        const int32_t field = int32_t(intptr_t(wParam));
        asked.push_back(field);
        if (msg == UM_GETFIELDVALUE) {
            double *out = platform::FromLParam<double>(lParam);
            if (auto f = formulas.find(field); f != formulas.end())
                *out = f->second->Evaluate(this);
            else if (auto v = values.find(field); v != values.end())
                *out = v->second;
            return 0;
        }
        if (msg == UM_CHECKFORMULAREF) {
            if (auto f = formulas.find(field); f != formulas.end())
                return f->second->CheckRefs(this, int32_t(lParam));
            auto a = checkAnswers.find(field);
            return a == checkAnswers.end() ? 1 : a->second;
        }
        return 0;
    }
};

// Template fields for the records to point at; numbers as given.
class FieldPool {
public:
    CField *make(int number) {
        CField &f = m_fields.emplace_back();
        f.attr.nFieldNo = int16_t(number);
        return &f;
    }

private:
    std::deque<CField> m_fields;
};

// Adds fields 1..count to the list in that order.
inline void AddFields(CFieldAttrList &list, FieldPool &pool, int count) {
    for (int i = 1; i <= count; ++i)
        list.AddField(pool.make(i), "Face", 0x112233, 400, 0, 10, 0, 0, 0, 0);
}

inline void SetFormula(FieldAttrRec &rec, const std::string &text) {
    delete rec.pFormula;
    rec.pFormula = new CFormula;
    rec.pFormula->Parse(rec.nFieldNo, text);
}

inline std::string FormulaText(const CFormula &f) {
    std::string s;
    f.Format(s);
    return s;
}

} // namespace attrtest
