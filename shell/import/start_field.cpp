/*
 * Turns a field number into a text that can be shown and stored, and such a text back into a
 * number. The leading blank marks the position form.
 */
#include "shell/import/start_field.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kCutNameBytes = 30; // a cut name is at least this long

// The name may fill its array without a terminating zero.
std::string_view NameOf(const FieldAttrRec &rec) { return {rec.szName, strnlen(rec.szName, kFieldNameSize)}; }

} // namespace

std::string StartFieldText(const CFieldAttrList &list, int32_t field) {
    const FieldAttrRec *rec = list.FindField(field);
    if (!rec)
        return {};
    if (rec->wNameFlags & ATTR_NAME_SET)
        return std::string(NameOf(*rec));
    return " f" + std::to_string(list.GetOrderIndex(field) + 1);
}

int32_t ResolveStartFieldText(const CFieldAttrList &list, std::string_view text) {
    if (text.empty())
        return -1;
    if (text.front() == ' ') {
        // The shortest position form is " f1", three bytes.
        if (text.size() < 3)
            return -1;
        const std::string digits(text.substr(2));
        const long position = std::strtol(digits.c_str(), nullptr, 10);
        // " f3" gives position 3 and order index 2; text without digits gives 0 and is refused.
        if (position < 1 || position > list.GetCount())
            return -1;
        return list.GetOrderField(int32_t(position - 1));
    }
    // Tried first, so a complete name wins over a longer one that begins with it.
    if (int32_t exact = list.FindByName(text); exact >= 0)
        return exact;
    if (text.size() < kCutNameBytes)
        return -1;
    for (int32_t number : list.m_arrOrder) {
        const FieldAttrRec *rec = list.FindField(number);
        if (rec && NameOf(*rec).starts_with(text))
            return number;
    }
    return -1;
}
