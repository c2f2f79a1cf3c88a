#pragma once
// A stand-in for the form view as the record printer and the screen see it:
// it owns a template, a field attribute list and a record store, and answers
// the view's getter messages about them.
#include "model/attr/field_attr_list.h"
#include "model/records/record_store.h"
#include "platform/formdef/formdef.h"
#include "platform/imaging/rastio.h"
#include "platform/message_target.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class TestFormWindow : public platform::MessageTarget {
public:
    TestFormWindow();
    ~TestFormWindow() override;

    // A field at rc (image pixels) with a record of the given face and size;
    // configure adjusts the record. Returns the field number.
    int AddField(const RECT &rc, const std::function<void(FieldAttrRec &)> &configure = {},
                 const char *faceUtf8 = "ＭＳ ゴシック", int size = 12);
    // A record whose field is not in the template.
    int AddOrphanRecord(int number);
    // Record (counted from 0) gets text (UTF-8 source, stored as Shift-JIS).
    void SetValue(int record, int field, const std::string &utf8);
    void SetRawValue(int record, int field, const std::string &sjis);
    // What UM_GETRECORDVALUE answers for a field (unset: left as it was).
    std::map<int, double> values;
    // When set, UM_GETRECORDVALUE of a field with a formula and no fixed
    // value evaluates the formula over that record as the view does: a
    // referenced field's text, half-width and without yen marks and commas,
    // read as a number; an empty or missing cell leaves the value as the
    // formula set it.
    bool evaluateFormulas = false;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    CTmpl tmpl{};
    CFieldAttrList list;
    CRecordStore store;

private:
    void AnswerFieldValue(int field, double &value);
    int m_evalRecord = -1; // the record a formula is being evaluated for
};

// A 1-bit form image held in memory as a descriptor of bottom-up rows, white
// until parts of it are blackened (coordinates from the top-left, pixels).
struct TestFormImage {
    TestFormImage(int width, int height, int dpi);
    void Blacken(int x0, int y0, int x1, int y1);
    void BlackenAll();
    std::vector<uint8_t> bits;
    CPictInfo pict{};
};
