#pragma once
// The find and replace engine over a form's records: a plain function of the
// record store, the input order and the search position, so that it can be
// run and measured without any window.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CRecordStore;

// What the find and replace dialogs hand to the form view (lParam of
// UM_FINDNEXT, UM_REPLACE, UM_REPLACEALL). The sender owns the strings; the
// view reads them only during the call.
struct FindRequest {
    int nTag = 1;          // always 1, not read
    int bMatchCase = 0;    // 1 compare exactly, 0 ignore the case of single-byte letters
    int bCurFieldOnly = 0; // search only the search field
    const char *pszFind = nullptr;
    const char *pszReplace = nullptr; // null for find next
};

// The search position of a run (the view's find members).
struct FindState {
    int nFindRecord = 0;
    int nFindField = -1; // field number of the last hit, the search field
    int nHitStart = 0;   // byte position and length of the last hit in that field's text
    int nHitLength = 0;
    int nFindStartRecord = 0; // where the run started
    int nFindStartField = -1;
    int nFindStartPos = 0;
    int bFindWrapped = 0;
};

constexpr int SEARCH_FIND_NEXT = 0;
constexpr int SEARCH_REPLACE = 1;
constexpr int SEARCH_REPLACE_ALL = 2;

struct SearchScope {
    CRecordStore *store = nullptr;
    const std::vector<int32_t> *order = nullptr; // field numbers in input order
    int recordCount = 0;
    int curRecord = 0; // where kinds 0 and 1 start
    // Called before every cell the engine writes (the view takes its undo
    // snapshot before the first and marks the form modified).
    std::function<void()> beforeWrite;
};

// The end texts of a run, as the view shows them (UTF-8).
inline constexpr const char *kFindEndText = "検索が終了しました    ";
inline constexpr const char *kReplaceEndText = "置換が終了しました    ";

// kind 0 find next, 1 replace the current hit and find the next, 2 replace
// all. Kinds 0 and 1: 1 with the hit stored in state, else 0. Kind 2: 1 when
// anything was replaced. An empty find text finds nothing and changes
// nothing. When a cell cannot be written the run stops there and
// *storeError (when given) gets the record store's code.
int SearchRecords(int kind, const FindRequest &request, FindState &state, const SearchScope &scope,
                  int *storeError = nullptr);

// True when the len bytes of text at pos equal find, byte for byte or with
// single-byte letters compared without case (a trail byte is never folded).
bool SjisMatchAt(std::string_view text, size_t pos, std::string_view find, bool matchCase);
