/*
 * Restricts a line edit to unsigned decimal numbers by refusing edits that break the format.
 */
#include "widgets/controls/decimal_edit.h"

#include "widgets/controls/control_owner.h"

namespace {
constexpr int kMaxIntegerDigits = 12;
constexpr int kMaxDecimals = 2;
} // namespace

// "123.45" passes, while "1.234" fails at its third decimal. Empty text, "." and "5." pass too, so
// code reading the field must expect them.
bool CDecimalEdit::IsAcceptable(const QString &text) {
    int integerDigits = 0;
    int decimals = -1; // -1 until the '.'
    for (QChar c : text) {
        if (c == QChar('.')) {
            if (decimals >= 0)
                return false;
            decimals = 0;
        } else if (c >= QChar('0') && c <= QChar('9')) {
            if (decimals >= 0) {
                if (++decimals > kMaxDecimals)
                    return false;
            } else if (++integerDigits > kMaxIntegerDigits) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

QValidator::State CDecimalValidator::validate(QString &input, int &) const {
    // Intermediate is never returned, so each state passed through while typing has to count as
    // acceptable.
    return CDecimalEdit::IsAcceptable(input) ? Acceptable : Invalid;
}

CDecimalEdit::CDecimalEdit(int id, QWidget *parent) : QLineEdit(parent) {
    controls::SetControlId(this, id);
    setValidator(new CDecimalValidator(this));
}
