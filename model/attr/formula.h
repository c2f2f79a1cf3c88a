#pragma once
// One field's formula: field references, decimal numbers, + - * / and
// parentheses, held as a tree of operator nodes with node 0 as the root.
// Field values and the cycle test come from a window that answers
// UM_GETFIELDVALUE and UM_CHECKFORMULAREF; the formula keeps no reference to
// it.
#include "platform/byte_io.h"
#include "platform/message_target.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// FormulaNode::nOp
constexpr int16_t FOP_NONE = -1;
constexpr int16_t FOP_ADD = 0;
constexpr int16_t FOP_SUB = 1;
constexpr int16_t FOP_MUL = 2;
constexpr int16_t FOP_DIV = 3;
constexpr int16_t FOP_LEFT = 4; // the node's value is its left operand alone

// FormulaNode::nLeftKind / nRightKind
constexpr int16_t FOPND_NONE = -1;
constexpr int16_t FOPND_NUMBER = 0;
constexpr int16_t FOPND_FIELD = 1;
constexpr int16_t FOPND_NODE = 2;
constexpr int16_t FOPND_GROUP = 3; // a sub-node written in parentheses

constexpr size_t kFormulaNodeSize = 40;

// Nesting (of nodes, and of formulas reached through other fields) beyond
// this evaluates as 0 and formats as nothing, so a damaged or hostile formula
// can never exhaust the stack.
constexpr int kMaxFormulaDepth = 2048;

struct FormulaNode {
    int16_t nOp = FOP_NONE;
    int16_t nLeftKind = FOPND_NONE;
    double dLeft = 0;
    int32_t nLeftRef = 0;  // field number (kind 1) or node index (kinds 2, 3)
    int16_t nRightKind = FOPND_NONE;
    double dRight = 0;
    int32_t nRightRef = 0;
};

void WriteFormulaNode(platform::ByteWriter &w, const FormulaNode &node);
bool ReadFormulaNode(platform::ByteReader &r, FormulaNode &node);

class CFormula {
public:
    CFormula() = default;
    virtual ~CFormula();
    CFormula(const CFormula &) = delete;
    CFormula &operator=(const CFormula &) = delete;

    // Empties the formula, takes the owner and parses the text. Returns the
    // root's index (0), or -1 (formula left empty) when parentheses nest
    // deeper than kMaxFormulaDepth.
    int Parse(int32_t owner, std::string_view text);
    // The formula as text, from node 0.
    void Format(std::string &out) const;
    // The value; field values are asked from the window.
    double Evaluate(platform::MessageTarget *window) const;
    // 1 when the formula, followed through all the formulas it reaches, never
    // refers to target; 0 when it does.
    int CheckRefs(platform::MessageTarget *window, int32_t target) const;
    // Corrects the references after the field deleted was deleted.
    void OnFieldDeleted(int32_t deleted);

    // Owner, node count and the nodes. Write always succeeds into memory.
    int Write(platform::ByteWriter &w) const;
    // Empties the formula first; 0 on a short read or a node tree that is not
    // sound (unknown operator or kind, a sub-node index out of range, used
    // twice, or nodes that form a loop). The formula is then empty.
    int Read(platform::ByteReader &r);

    void CopyFrom(int32_t owner, const CFormula &other);
    // Every field reference equal to oldNumbers[j] (the first match) becomes
    // newNumbers[j].
    void RemapFields(const std::vector<int32_t> &oldNumbers, const std::vector<int32_t> &newNumbers);
    void Clear();

    bool IsEmpty() const { return m_arrNodes.empty(); }

    int32_t m_nOwner = -1;
    std::vector<FormulaNode> m_arrNodes; // node 0 is the root

private:
    int parseNode(std::string_view text, size_t &pos, int depth, bool &tooDeep);
    double evaluateNode(int i, platform::MessageTarget *window) const;
    double operandValue(int16_t kind, double number, int32_t ref, platform::MessageTarget *window) const;
    int checkNodeRefs(int i, platform::MessageTarget *window, int32_t target) const;
    void formatNode(int i, std::string &out, int depth) const;
    void formatOperand(int16_t kind, double number, int32_t ref, std::string &out, int depth) const;
};
