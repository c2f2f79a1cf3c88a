#pragma once
// The field attribute records of one form with the input (tab) order of its
// fields and their formulas. Every record's number stands exactly once in the
// input order and every order entry has a record; the operations keep both
// in step.
#include "model/attr/field_attr_rec.h"
#include "platform/win_types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CFieldAttrList {
public:
    CFieldAttrList() = default;
    virtual ~CFieldAttrList();
    CFieldAttrList(const CFieldAttrList &) = delete;
    CFieldAttrList &operator=(const CFieldAttrList &) = delete;

    // A record for a field made by the program (automatic creation, table
    // editing, splitting, copying and pasting). Returns 0.
    int AddField(CField *field, std::string_view faceName, COLORREF color, int32_t weight, uint8_t italic,
                 int32_t size, int32_t splitKind, int32_t splitGroup, int32_t splitCol, int32_t splitRow);
    // A record for a field drawn by hand: layout, font face, weight, italic,
    // colour and output rules from the application's default record.
    int AddNewField(CField *field, int32_t size);

    void RemoveAll();
    FieldAttrRec *FindField(int32_t number) const;
    int32_t GetCount() const { return int32_t(m_arrFields.size()); }
    FieldAttrRec *GetAt(int32_t index) const { return m_arrFields[size_t(index)]; }
    // Removes the record, renumbers the higher records, order entries and
    // formula references down by one. A number without a record changes
    // nothing.
    void RemoveField(int32_t number);
    int32_t NextSplitGroup() { return m_nSplitGroup++; }

    int32_t GetOrderIndex(int32_t number) const;
    int32_t GetOrderField(int32_t position) const;
    int32_t GetLastOrderField() const;

    // The field attribute file ".vlf": 1 on success, 0 on failure. A failed
    // write keeps the file that was there; a failed read leaves the list empty.
    int WriteFile(const std::string &path) const;
    int ReadFile(const std::string &path);
    // The file's bytes, for the undo snapshot and for tests.
    std::vector<uint8_t> Serialize() const;
    bool Deserialize(const uint8_t *data, size_t size);

    // Order edit.
    void SaveOrder() { m_arrSavedOrder = m_arrOrder; }
    void RestoreOrder() { m_arrOrder = m_arrSavedOrder; }
    int32_t AssignOrder(int32_t number);
    bool IsOrderAssigned(int32_t number) const;

    int32_t FindByName(std::string_view name) const;
    void GetNextDefaultName(std::string &name) const;
    void SortOrderByPosition(int32_t start, const std::vector<RECT> &rects, bool rename);

    int32_t GetFirstInputField() const;
    int32_t GetFirstInputFieldOf(const std::vector<int32_t> &numbers) const;
    int32_t GetInputFieldCount() const;

    std::vector<FieldAttrRec *> m_arrFields; // owned, in creation order
    std::vector<int32_t> m_arrOrder;         // field numbers in input order
    std::vector<int32_t> m_arrSavedOrder;
    int32_t m_nSplitGroup = 0;
    int32_t m_nOrderPos = 0;

private:
    FieldAttrRec *appendRecord(CField *field);
    // Makes the order agree with the records after reading a file: unknown
    // and repeated entries go, missing fields are appended in creation order.
    void repairOrder();
};
