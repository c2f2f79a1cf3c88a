#pragma once
// A formula's two texts. The page keeps the internal text, in which a field
// is "<" number ">" as the formula code reads and writes it; what the user
// sees writes each reference with the field's name, or "< f" and its
// input-order position for a field without one.
#include <string>
#include <string_view>
#include <vector>

class CFieldAttrList;

// The display text (Shift-JIS) of an internal text. A reference to a field
// the list does not hold shows as "<?" number ">".
std::string FormulaDisplayText(std::string_view internal, const CFieldAttrList *list);

// Whether the internal text is a whole formula: operands (numbers, field
// references, parenthesised formulas) joined by + - * /, a sign allowed at
// the start and after "(". The empty text is a formula (none).
bool IsCompleteFormula(std::string_view internal);

// The field numbers the internal text refers to, in order.
std::vector<int> FormulaReferences(std::string_view internal);

// The display name of a field: its name, or " f" and its position + 1.
std::string FieldDisplayName(const CFieldAttrList &list, int fieldNo);
