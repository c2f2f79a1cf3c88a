#pragma once
// The search and replacement histories shared by the find and replace
// dialogs: newest first, no repeats, at most 20 entries.
#include <optional>
#include <string>
#include <vector>

class QComboBox;

constexpr size_t kSearchHistoryMax = 20;

// Fills the combo's list from the history (newest first), sorted when asked.
void FillHistoryCombo(QComboBox *combo, const std::vector<std::string> &history, bool sorted);

// A text not yet in the history goes in at the front of it and of the
// combo's list; past 20 entries the oldest goes from both, the list entry
// found by its text (a sorted list keeps another order).
void AddToHistory(std::vector<std::string> *history, QComboBox *combo, const std::string &text, bool sorted);

// The text of a find or replace box as stored; a text that Shift-JIS cannot
// hold is refused with a message (nullopt).
std::optional<std::string> SearchBoxText(const QComboBox *combo);
