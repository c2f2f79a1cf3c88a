/*
 * Holds a field's formula as binary nodes in one vector, linked by index, with the root at index
 * 0. Parse builds the nodes from text in a single pass and Read takes them from a file after
 * checking their links; Evaluate, CheckRefs and Format then walk down from the root, while
 * OnFieldDeleted and RemapFields run over the vector and change references in place. Other fields
 * are reached by messages to the window, whose handler may enter another formula on the same
 * thread. The nesting count and the list of active formulas carry over such calls and bound the
 * recursion.
 */
#include "model/attr/formula.h"

#include "model/format/number_text.h"
#include "platform/messages.h"

#include <climits>
#include <cmath>

namespace {

bool isOperandKind(int16_t kind) { return kind >= FOPND_NONE && kind <= FOPND_GROUP; }
bool isSubNode(int16_t kind) { return kind == FOPND_NODE || kind == FOPND_GROUP; }
bool isMulDiv(int16_t op) { return op == FOP_MUL || op == FOP_DIV; }

// Formulas reach each other through the window (a field's value may be
// another field's formula). These track the formulas being evaluated or
// checked on this thread and the total nesting, so that a reference cycle
// from a damaged file gives 0 instead of recursing without end.
thread_local std::vector<const CFormula *> t_active;
thread_local int t_depth = 0;

// Counts one nesting level for its lifetime and, when given a formula, marks it active. Guards end
// in the reverse order of their start, so pop_back removes the guard's own entry. Test isActive
// before making the guard, since afterwards the formula would find itself.
class NestingGuard {
public:
    explicit NestingGuard(const CFormula *formula = nullptr) : m_formula(formula) {
        ++t_depth;
        if (formula)
            t_active.push_back(formula);
    }
    ~NestingGuard() {
        --t_depth;
        if (m_formula)
            t_active.pop_back();
    }
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;
    static bool tooDeep() { return t_depth >= kMaxFormulaDepth; }
    static bool isActive(const CFormula *formula) {
        for (const CFormula *f : t_active)
            if (f == formula)
                return true;
        return false;
    }

private:
    const CFormula *m_formula;
};

// A number runs over digits and points; its value stops at a second point
// (ParseDouble stops there too).
double readNumber(std::string_view text, size_t &pos) {
    size_t start = pos;
    while (pos < text.size() && ((text[pos] >= '0' && text[pos] <= '9') || text[pos] == '.'))
        ++pos;
    double value = 0;
    ParseDouble(text.substr(start, pos - start), value);
    return value;
}

// The digits of a field reference; a number beyond int32 stays at the limit.
int32_t readFieldNumber(std::string_view text, size_t &pos) {
    int64_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        if (value > INT32_MAX)
            value = INT32_MAX;
        ++pos;
    }
    return int32_t(value);
}

int16_t operatorOf(char c) {
    switch (c) {
    case '+': return FOP_ADD;
    case '-': return FOP_SUB;
    case '*': return FOP_MUL;
    case '/': return FOP_DIV;
    default: return FOP_NONE;
    }
}

} // namespace

// A node takes 40 bytes: the zeros bring dLeft to offset 8, dRight to offset 24 and the end to a
// multiple of eight.
void WriteFormulaNode(platform::ByteWriter &w, const FormulaNode &node) {
    w.i16(node.nOp);
    w.i16(node.nLeftKind);
    w.zeros(4);
    w.f64(node.dLeft);
    w.i32(node.nLeftRef);
    w.i16(node.nRightKind);
    w.zeros(2);
    w.f64(node.dRight);
    w.i32(node.nRightRef);
    w.zeros(4);
}

bool ReadFormulaNode(platform::ByteReader &r, FormulaNode &node) {
    node.nOp = r.i16();
    node.nLeftKind = r.i16();
    r.skip(4);
    r.f64(node.dLeft);
    node.nLeftRef = r.i32();
    node.nRightKind = r.i16();
    r.skip(2);
    r.f64(node.dRight);
    node.nRightRef = r.i32();
    r.skip(4);
    return r.ok();
}

CFormula::~CFormula() { Clear(); }

void CFormula::Clear() {
    m_arrNodes.clear();
    m_nOwner = -1;
}

// Returns the root's index, 0, or -1 when the parentheses nest too deep; the nodes are then
// dropped, but the owner stays. There are no syntax errors: empty text becomes one node with the
// value 0.
int CFormula::Parse(int32_t owner, std::string_view text) {
    Clear();
    m_nOwner = owner;
    size_t pos = 0;
    bool tooDeep = false;
    int root = parseNode(text, pos, 0, tooDeep);
    if (tooDeep) {
        m_arrNodes.clear();
        return -1;
    }
    return root;
}

// Parses one parenthesis level and returns its top node. root stays the index of that node
// throughout, cur is the node that takes the next operand, and last is the node whose right side
// was filled most recently, or -1 when the next operator can go straight into cur. The nodes live
// in a growing vector, so they are addressed by index; a reference may not outlast a push_back.
int CFormula::parseNode(std::string_view text, size_t &pos, int depth, bool &tooDeep) {
    if (depth >= kMaxFormulaDepth) {
        tooDeep = true;
        pos = text.size();
        return -1;
    }
    const int root = int(m_arrNodes.size());
    m_arrNodes.emplace_back();
    int cur = root;
    int last = -1;

    auto operand = [&](int16_t kind, double number, int32_t ref) {
        FormulaNode &c = m_arrNodes[cur];
        // A leading operator leaves the left side empty, so -5 becomes nothing minus 5 and
        // evaluates to -5. Without an operator between them, a second operand goes to the right
        // side and the value stays that of the first.
        if (c.nLeftKind == FOPND_NONE && c.nOp == FOP_NONE) {
            c.nLeftKind = kind;
            c.dLeft = number;
            c.nLeftRef = ref;
        } else {
            c.nRightKind = kind;
            c.dRight = number;
            c.nRightRef = ref;
            last = cur;
        }
    };

    // A node that takes over another's content, leaving it to be rebuilt.
    auto moveToNewNode = [&](int from) {
        FormulaNode moved = m_arrNodes[from];
        int n = int(m_arrNodes.size());
        m_arrNodes.push_back(moved);
        FormulaNode fresh;
        fresh.nLeftKind = FOPND_NODE;
        fresh.nLeftRef = n;
        m_arrNodes[from] = fresh;
    };

    // Makes multiplication and division bind tighter and equal ranks group from the left. 1-2-3
    // moves 1-2 to a new node and makes the root that node minus 3. In 1+2*3 the 2 leaves the sum
    // for a new node 2*3, which becomes the sum's right side. 1+2*3*4 then rebuilds the product
    // under its old index, so the sum still points to it.
    auto applyOperator = [&](int16_t op) {
        // No right operand yet, so a repeated operator replaces the earlier one: 5+*2 is 5*2.
        if (last < 0) {
            m_arrNodes[cur].nOp = op;
        } else if (!isMulDiv(op)) {
            moveToNewNode(root);
            m_arrNodes[root].nOp = op;
            cur = root;
            last = -1;
        } else if (isMulDiv(m_arrNodes[last].nOp)) {
            moveToNewNode(last);
            m_arrNodes[last].nOp = op;
            cur = last;
            last = -1;
        } else {
            FormulaNode n;
            n.nLeftKind = m_arrNodes[last].nRightKind;
            n.dLeft = m_arrNodes[last].dRight;
            n.nLeftRef = m_arrNodes[last].nRightRef;
            n.nOp = op;
            int index = int(m_arrNodes.size());
            m_arrNodes.push_back(n);
            // Taken after the push_back, which may move the nodes.
            FormulaNode &l = m_arrNodes[last];
            l.nRightKind = FOPND_NODE;
            l.dRight = 0;
            l.nRightRef = index;
            cur = index;
        }
    };

    while (pos < text.size()) {
        char c = text[pos];
        if (c >= '0' && c <= '9') {
            operand(FOPND_NUMBER, readNumber(text, pos), 0);
        } else if (c == '<') {
            ++pos;
            int32_t field = readFieldNumber(text, pos);
            if (pos < text.size() && text[pos] == '>')
                ++pos;
            operand(FOPND_FIELD, 0, field);
        } else if (c == '(') {
            ++pos;
            int group = parseNode(text, pos, depth + 1, tooDeep);
            if (tooDeep)
                return -1;
            operand(FOPND_GROUP, 0, group);
        } else if (c == ')') {
            ++pos;
            // At the outermost level this ends the formula too: 1)+2 gives 1.
            break;
        } else if (int16_t op = operatorOf(c); op != FOP_NONE) {
            applyOperator(op);
            ++pos;
        } else {
            ++pos;
        }
    }
    // An operator without a right operand is dropped: 5+ gives 5, and 1+2* gives 3.
    FormulaNode &end = m_arrNodes[cur];
    if (end.nOp == FOP_NONE || end.nRightKind == FOPND_NONE)
        end.nOp = FOP_LEFT;
    return root;
}

double CFormula::Evaluate(platform::MessageTarget *window) const {
    if (m_arrNodes.empty() || NestingGuard::tooDeep() || NestingGuard::isActive(this))
        return 0;
    NestingGuard guard(this);
    return evaluateNode(0, window);
}

double CFormula::operandValue(int16_t kind, double number, int32_t ref,
                              platform::MessageTarget *window) const {
    switch (kind) {
    case FOPND_NUMBER:
        return number;
    case FOPND_FIELD: {
        double value = 0;
        platform::SendMessage(window, UM_GETFIELDVALUE, WPARAM(intptr_t(ref)), platform::ToLParam(&value));
        return value;
    }
    case FOPND_NODE:
    case FOPND_GROUP:
        return evaluateNode(ref, window);
    default:
        return 0;
    }
}

double CFormula::evaluateNode(int i, platform::MessageTarget *window) const {
    if (i < 0 || size_t(i) >= m_arrNodes.size() || NestingGuard::tooDeep())
        return 0;
    NestingGuard guard;
    const FormulaNode &node = m_arrNodes[size_t(i)];
    double left = operandValue(node.nLeftKind, node.dLeft, node.nLeftRef, window);
    double right = operandValue(node.nRightKind, node.dRight, node.nRightRef, window);
    switch (node.nOp) {
    case FOP_ADD: return left + right;
    case FOP_SUB: return left - right;
    case FOP_MUL: return left * right;
    case FOP_DIV: return (right != 0 && !std::isnan(right)) ? left / right : 0;
    case FOP_LEFT:
    // An inner node can keep FOP_NONE: in "2 3+4" the pair 2 3 moves down unfinished and counts as
    // 2, giving 6.
    case FOP_NONE: return left;
    default: return 0;
    }
}

// Returns 0 when a reference to target is found, otherwise 1. Nesting too deep also gives 0, as
// the search could not be finished.
int CFormula::CheckRefs(platform::MessageTarget *window, int32_t target) const {
    if (m_arrNodes.empty())
        return 1;
    // Reached again through a loop that does not pass the target: the
    // outer check of this formula covers its references.
    if (NestingGuard::isActive(this))
        return 1;
    if (NestingGuard::tooDeep())
        return 0;
    NestingGuard guard(this);
    return checkNodeRefs(0, window, target);
}

int CFormula::checkNodeRefs(int i, platform::MessageTarget *window, int32_t target) const {
    if (i < 0 || size_t(i) >= m_arrNodes.size())
        return 1;
    if (NestingGuard::tooDeep())
        return 0;
    NestingGuard guard;
    const FormulaNode &node = m_arrNodes[size_t(i)];
    auto sideOk = [&](int16_t kind, int32_t ref) {
        if (kind == FOPND_FIELD) {
            if (ref == target)
                return false;
            // Indirect references are the window's to follow; a reply of 0 counts as a reference
            // to target.
            return platform::SendMessage(window, UM_CHECKFORMULAREF, WPARAM(intptr_t(ref)),
                                         LPARAM(target)) != 0;
        }
        if (isSubNode(kind))
            return checkNodeRefs(ref, window, target) != 0;
        return true;
    };
    return sideOk(node.nLeftKind, node.nLeftRef) && sideOk(node.nRightKind, node.nRightRef) ? 1 : 0;
}

// Example: deleting 3 turns <2>+<3>*<5> into <2>+0*<4>. The lost reference becomes the number 0,
// so the tree keeps its shape. References from 1000 up are not shifted.
void CFormula::OnFieldDeleted(int32_t deleted) {
    auto fix = [deleted](int16_t &kind, double &number, int32_t &ref) {
        if (kind != FOPND_FIELD)
            return;
        if (ref == deleted) {
            kind = FOPND_NUMBER;
            number = 0;
            ref = 0;
        } else if (ref > deleted && ref < 1000) {
            --ref;
        }
    };
    for (FormulaNode &node : m_arrNodes) {
        fix(node.nLeftKind, node.dLeft, node.nLeftRef);
        fix(node.nRightKind, node.dRight, node.nRightRef);
    }
}

// Each reference is mapped at most once, so swapping 1 and 2 turns <1>+<2> into <2>+<1>. Unlisted
// references stay.
void CFormula::RemapFields(const std::vector<int32_t> &oldNumbers, const std::vector<int32_t> &newNumbers) {
    const size_t n = std::min(oldNumbers.size(), newNumbers.size());
    auto remap = [&](int16_t kind, int32_t &ref) {
        if (kind != FOPND_FIELD)
            return;
        for (size_t j = 0; j < n; ++j) {
            if (oldNumbers[j] == ref) {
                ref = newNumbers[j];
                return;
            }
        }
    };
    for (FormulaNode &node : m_arrNodes) {
        remap(node.nLeftKind, node.nLeftRef);
        remap(node.nRightKind, node.nRightRef);
    }
}

void CFormula::CopyFrom(int32_t owner, const CFormula &other) {
    // Clear would empty the source when it is this formula.
    if (&other == this) {
        m_nOwner = owner;
        return;
    }
    Clear();
    m_nOwner = owner;
    m_arrNodes = other.m_arrNodes;
}

void CFormula::Format(std::string &out) const {
    out.clear();
    if (!m_arrNodes.empty())
        formatNode(0, out, 0);
}

void CFormula::formatOperand(int16_t kind, double number, int32_t ref, std::string &out, int depth) const {
    switch (kind) {
    case FOPND_NUMBER: {
        std::string text;
        FormatDecimal(number, text, 4);
        out += text;
        break;
    }
    case FOPND_FIELD:
        out += '<';
        out += std::to_string(ref);
        out += '>';
        break;
    case FOPND_NODE:
        // Needs no parentheses: the parser makes plain nodes by operator rank alone, so the text
        // parses back to the same grouping.
        formatNode(ref, out, depth + 1);
        break;
    case FOPND_GROUP:
        out += '(';
        formatNode(ref, out, depth + 1);
        out += ')';
        break;
    default:
        break;
    }
}

void CFormula::formatNode(int i, std::string &out, int depth) const {
    if (i < 0 || size_t(i) >= m_arrNodes.size() || depth >= kMaxFormulaDepth)
        return;
    const FormulaNode &node = m_arrNodes[size_t(i)];
    formatOperand(node.nLeftKind, node.dLeft, node.nLeftRef, out, depth);
    static constexpr char kOperators[] = "+-*/";
    if (node.nOp >= FOP_ADD && node.nOp <= FOP_DIV) {
        // The operator code is the index, so FOP_ADD to FOP_DIV must stay 0 to 3 in this order.
        out += kOperators[node.nOp];
        formatOperand(node.nRightKind, node.dRight, node.nRightRef, out, depth);
    }
}

int CFormula::Write(platform::ByteWriter &w) const {
    w.i32(m_nOwner);
    w.i32(int32_t(m_arrNodes.size()));
    for (const FormulaNode &node : m_arrNodes)
        WriteFormulaNode(w, node);
    return 1;
}

// Returns 0 on short or damaged data. The formula is emptied first, and the nodes stay in a local
// vector until all checks pass, so no half-read tree remains.
int CFormula::Read(platform::ByteReader &r) {
    Clear();
    int32_t owner = r.i32();
    int32_t count = r.i32();
    if (!r.ok())
        return 0;
    if (count < 0)
        count = 0;
    // Tested before the vectors are made, so a damaged count cannot ask for far more memory than
    // the data would fill.
    if (!r.has(size_t(count) * kFormulaNodeSize)) {
        r.fail();
        return 0;
    }
    std::vector<FormulaNode> nodes(static_cast<size_t>(count));
    std::vector<uint8_t> parents(static_cast<size_t>(count), 0);
    for (FormulaNode &node : nodes) {
        if (!ReadFormulaNode(r, node))
            return 0;
        if (node.nOp < FOP_NONE || node.nOp > FOP_LEFT || !isOperandKind(node.nLeftKind) ||
            !isOperandKind(node.nRightKind))
            return 0;
        for (auto [kind, ref] : {std::pair{node.nLeftKind, node.nLeftRef}, std::pair{node.nRightKind, node.nRightRef}}) {
            if (!isSubNode(kind))
                continue;
            // The root has no parent, and every other node exactly one.
            if (ref < 1 || ref >= count || parents[size_t(ref)]++ != 0)
                return 0;
        }
    }
    // With at most one parent each, a node reached from no parentless node
    // lies on a loop, which is damage. Parentless nodes besides the root are
    // sound: the parser leaves one behind when a second operand replaces a
    // group (the text "(1)(2)"), and nothing walks the tree from them.
    if (count > 0) {
        std::vector<int32_t> pending;
        for (int32_t i = 0; i < count; ++i)
            if (parents[size_t(i)] == 0)
                pending.push_back(i);
        size_t reached = 0;
        // Example: with three nodes where 1 and 2 refer to each other, only the root is
        // parentless, so one node of three is reached and the formula is refused. With one parent
        // at most, no node is counted twice and the walk ends.
        while (!pending.empty()) {
            const FormulaNode &node = nodes[size_t(pending.back())];
            pending.pop_back();
            ++reached;
            if (isSubNode(node.nLeftKind))
                pending.push_back(node.nLeftRef);
            if (isSubNode(node.nRightKind))
                pending.push_back(node.nRightRef);
        }
        if (reached != size_t(count))
            return 0;
    }
    m_nOwner = owner;
    m_arrNodes = std::move(nodes);
    return 1;
}
