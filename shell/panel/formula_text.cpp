/*
 * Checks a formula's internal text, turns it into the text shown to the user, and collects the
 * field numbers it contains. The check is a recursive-descent parser that moves one position
 * forward through the text. The other two functions scan for "<" on their own and also take text
 * the check would refuse, because a formula may be half typed when it is shown.
 */
#include "shell/panel/formula_text.h"

#include "model/attr/field_attr_list.h"

#include <cstring>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class SyntaxCheck {
  public:
    explicit SyntaxCheck(std::string_view t) : m_t(t) {}

    bool whole() {
        if (m_t.empty())
            return true;
        return expr(0) && m_pos == m_t.size();
    }

  private:
    // Bounds the recursion between expr and operand, so a long run of "(" is refused before it
    // exhausts the stack: 200 nested parentheses pass, 201 fail.
    static constexpr int kMaxDepth = 200;

    bool expr(int depth) {
        if (depth > kMaxDepth)
            return false;
        if (peek('+') || peek('-'))
            ++m_pos;
        if (!operand(depth))
            return false;
        // An operator must be followed by an operand, which takes no sign of its own: "2*(-3)"
        // passes, "2*-3" fails.
        while (m_pos < m_t.size() && std::strchr("+-*/", m_t[m_pos])) {
            ++m_pos;
            if (!operand(depth))
                return false;
        }
        return true;
    }

    bool operand(int depth) {
        if (m_pos >= m_t.size())
            return false;
        const char c = m_t[m_pos];
        if (c == '(') {
            ++m_pos;
            if (!expr(depth + 1) || !peek(')'))
                return false;
            ++m_pos;
            return true;
        }
        if (c == '<') {
            size_t p = m_pos + 1;
            while (p < m_t.size() && IsDigit(m_t[p]))
                ++p;
            if (p == m_pos + 1 || p >= m_t.size() || m_t[p] != '>')
                return false;
            m_pos = p + 1;
            return true;
        }
        size_t digits = 0, dots = 0;
        while (m_pos < m_t.size() && (IsDigit(m_t[m_pos]) || m_t[m_pos] == '.')) {
            (m_t[m_pos] == '.' ? dots : digits)++;
            ++m_pos;
        }
        return digits > 0 && dots <= 1;
    }

    bool peek(char c) const { return m_pos < m_t.size() && m_t[m_pos] == c; }

    std::string_view m_t;
    size_t m_pos = 0;
};

} // namespace

std::string FieldDisplayName(const CFieldAttrList &list, int fieldNo) {
    const FieldAttrRec *rec = list.FindField(fieldNo);
    // The length is capped at the buffer size, so a name that fills it without a terminator is
    // read no further.
    if (rec && (rec->wNameFlags & ATTR_NAME_SET))
        return std::string(rec->szName, strnlen(rec->szName, kFieldNameSize));
    return " f" + std::to_string(list.GetOrderIndex(fieldNo) + 1);
}

std::string FormulaDisplayText(std::string_view internal, const CFieldAttrList *list) {
    std::string out;
    size_t i = 0;
    while (i < internal.size()) {
        const char c = internal[i];
        if (c != '<') {
            out += c;
            ++i;
            continue;
        }
        size_t end = internal.find('>', i);
        // An unclosed reference runs to the end of the text and is still shown closed: "<12"
        // becomes "<?12>" when the list has no field 12.
        if (end == std::string_view::npos)
            end = internal.size();
        const std::string digits(internal.substr(i + 1, end - i - 1));
        const int number = digits.empty() ? 0 : std::atoi(digits.c_str());
        out += '<';
        if (list && list->FindField(number))
            out += FieldDisplayName(*list, number);
        else
            out += "?" + digits;
        out += '>';
        i = end + 1;
    }
    return out;
}

bool IsCompleteFormula(std::string_view internal) { return SyntaxCheck(internal).whole(); }

std::vector<int> FormulaReferences(std::string_view internal) {
    std::vector<int> refs;
    for (size_t i = internal.find('<'); i != std::string_view::npos; i = internal.find('<', i + 1)) {
        int n = 0;
        // Digits stop counting once n has nine of them, which keeps n within an int:
        // "<1234567890>" gives 123456789.
        for (size_t p = i + 1; p < internal.size() && IsDigit(internal[p]); ++p)
            n = n < 100000000 ? n * 10 + (internal[p] - '0') : n;
        refs.push_back(n);
    }
    return refs;
}
