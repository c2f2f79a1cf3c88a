/*
 * Finds and replaces Shift-JIS text in the cells of a record store. SearchRecords walks the
 * records upwards and the fields of each in the scope's order. A find starts just past the hit
 * kept in FindState, stops at the next match and stores it there; a plain replace first exchanges
 * the stored hit and then goes on as a find. Replace-all starts from the first record and rewrites
 * the matching cells. The scan steps by whole characters, so that a trail byte is not taken for a
 * letter.
 */
#include "view/form_view/search_records.h"

#include "model/records/record_store.h"
#include "platform/sjis.h"

#include <algorithm>
#include <optional>

namespace {

unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 0x20) : c; }

int PositionOf(const std::vector<int32_t> &order, int field) {
    const auto it = std::find(order.begin(), order.end(), field);
    return it == order.end() ? -1 : int(it - order.begin());
}

// The first character start at or after pos (a stored position may come from
// an older text of the cell).
size_t CharStartAtOrAfter(std::string_view text, size_t pos) {
    // Whether a byte is a trail byte shows only by walking from the start of the text. With a
    // two-byte character at 0, a pos of 1 gives 2.
    size_t p = 0;
    while (p < pos && p < text.size())
        p = platform::SjisNext(text, p);
    return p;
}

// at + length must lie within text, which callers establish through SjisMatchAt; otherwise the
// size given to reserve would wrap round.
std::string Spliced(const std::string &text, size_t at, size_t length, std::string_view replacement) {
    std::string out;
    out.reserve(text.size() - length + replacement.size());
    out.append(text, 0, at);
    out.append(replacement);
    out.append(text, at + length, std::string::npos);
    return out;
}

} // namespace

bool SjisMatchAt(std::string_view text, size_t pos, std::string_view find, bool matchCase) {
    if (pos > text.size() || text.size() - pos < find.size())
        return false;
    if (matchCase)
        return text.compare(pos, find.size(), find) == 0;
    // Both sides are walked from a character start, so each knows which of
    // its bytes are trail bytes; only the others are letters to fold.
    bool textTrail = false, findTrail = false;
    for (size_t i = 0; i < find.size(); ++i) {
        const auto a = static_cast<unsigned char>(text[pos + i]);
        const auto b = static_cast<unsigned char>(find[i]);
        // ア is 0x83 0x41 and ヂ is 0x83 0x61: folding the second byte like a letter would make them
        // match.
        if ((textTrail ? a : Fold(a)) != (findTrail ? b : Fold(b)))
            return false;
        textTrail = !textTrail && platform::IsSjisLead(a);
        findTrail = !findTrail && platform::IsSjisLead(b);
    }
    return true;
}

// Gives 1 for a hit, or in replace-all for at least one rewritten cell. A 0 can mean no match,
// unusable input or a failed write, which *storeError tells apart; a plain replace that changed
// its cell but finds no further hit also gives 0.
int SearchRecords(int kind, const FindRequest &request, FindState &st, const SearchScope &scope, int *storeError) {
    if (storeError)
        *storeError = 0;
    if (!scope.store || !scope.order || scope.order->empty() || !request.pszFind || !*request.pszFind)
        return 0;
    const std::vector<int32_t> &order = *scope.order;
    CRecordStore &store = *scope.store;
    const std::string_view find(request.pszFind);
    const std::string_view replacement = request.pszReplace ? std::string_view(request.pszReplace) : std::string_view();
    const bool matchCase = request.bMatchCase == 1;
    const bool curOnly = request.bCurFieldOnly != 0;
    const int L = int(find.size());
    const int lastPos = int(order.size()) - 1;
    const auto first = static_cast<unsigned char>(find[0]);
    const unsigned char firstFolded = Fold(first);

    auto write = [&](int record, int field, const std::string &text) {
        if (scope.beforeWrite)
            scope.beforeWrite();
        const int rc = store.SetCell(record, field, text);
        if (rc != 0 && storeError)
            *storeError = rc;
        return rc == 0;
    };

    // A replace-all run covers every record whatever an earlier find of the
    // same dialog session did: it never reads the wrap state.
    const bool wrapped = kind != SEARCH_REPLACE_ALL && st.bFindWrapped;
    int startRecord = 0, startPos = 0, startByte = 0;
    if (kind != SEARCH_REPLACE_ALL) {
        startRecord = scope.curRecord;
        // A field that is not in the order counts as the first position.
        startPos = std::max(0, PositionOf(order, st.nFindField));
        startByte = st.nHitStart + st.nHitLength;
    }
    const int findPos = std::max(0, PositionOf(order, st.nFindField));
    if (curOnly)
        startPos = findPos;

    // The stored hit is exchanged only if the cell still holds the search text at that byte with
    // the same length. If not, the cell is left alone and the search simply goes on.
    if (kind == SEARCH_REPLACE && st.nHitLength > 0 && request.pszReplace) {
        const int field = order[size_t(startPos)];
        if (std::optional<std::string> text = store.GetCell(startRecord, field);
            text && st.nHitStart >= 0 && SjisMatchAt(*text, size_t(st.nHitStart), find, matchCase) &&
            st.nHitLength == L) {
            if (!write(startRecord, field, Spliced(*text, size_t(st.nHitStart), size_t(L), replacement)))
                return 0;
            // A replacement before the run's start byte moves that byte.
            if (startRecord == st.nFindStartRecord && field == st.nFindStartField && st.nHitStart < st.nFindStartPos)
                st.nFindStartPos = std::max(0, st.nFindStartPos + int(replacement.size()) - L);
            // The search resumes behind the inserted text, so a replacement that contains the
            // search text is not found again.
            startByte = st.nHitStart + int(replacement.size());
        }
    }

    // After wrapping, the search ends where the run began: at the start record, in it at the start
    // field, and in that field before the start byte.
    const int lastRecord = wrapped ? st.nFindStartRecord : scope.recordCount - 1;
    bool replaced = false;
    for (int r = startRecord; r <= lastRecord; ++r) {
        const bool firstRecord = r == startRecord;
        int fromPos = curOnly ? findPos : (firstRecord ? startPos : 0);
        int toPos = curOnly ? findPos : lastPos;
        if (!curOnly && wrapped && r == st.nFindStartRecord)
            toPos = std::min(toPos, PositionOf(order, st.nFindStartField));
        for (int p = fromPos; p <= toPos; ++p) {
            const int field = order[size_t(p)];
            std::optional<std::string> cell = store.GetCell(r, field);
            if (!cell)
                continue;
            std::string text = std::move(*cell);
            const bool startField = wrapped && r == st.nFindStartRecord && field == st.nFindStartField;
            // The last byte where a match may begin: 10 bytes of text and a search text of 3 give
            // 7. It is negative when the text is the shorter one, and the signed comparison below
            // then skips the cell.
            auto lastStart = [&] {
                int last = int(text.size()) - L;
                if (startField)
                    last = std::min(last, st.nFindStartPos - 1);
                return last;
            };
            int last = lastStart();
            bool changed = false;
            size_t b = (firstRecord && p == fromPos) ? CharStartAtOrAfter(text, size_t(std::max(startByte, 0))) : 0;
            while (int(b) <= last) {
                // The first byte decides most positions without the full compare.
                const auto c = static_cast<unsigned char>(text[b]);
                if ((matchCase ? c != first : Fold(c) != firstFolded) || !SjisMatchAt(text, b, find, matchCase)) {
                    // A two-byte character is passed whole; a lead byte at the very end of the
                    // text counts as one byte.
                    b += (platform::IsSjisLead(c) && b + 1 < text.size()) ? 2 : 1;
                    continue;
                }
                if (kind != SEARCH_REPLACE_ALL) {
                    st.nHitLength = L;
                    st.nHitStart = int(b);
                    st.nFindRecord = r;
                    st.nFindField = field;
                    return 1;
                }
                text = Spliced(text, b, size_t(L), replacement);
                changed = true;
                // The replacement may have changed the text's length, so the limit is worked out
                // again. Stepping over the inserted bytes then keeps the loop finite: replacing
                // "a" with "aa" would otherwise match its own output without end.
                last = lastStart();
                b += replacement.size();
            }
            // One write per cell, however many replacements it took.
            if (changed) {
                // A failed write ends the run, but cells written earlier stay changed, and the
                // result says whether there were any.
                if (!write(r, field, text))
                    return replaced ? 1 : 0;
                replaced = true;
            }
        }
    }
    return kind == SEARCH_REPLACE_ALL && replaced ? 1 : 0;
}
