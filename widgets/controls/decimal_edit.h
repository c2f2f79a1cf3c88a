#pragma once
// An edit for a non-negative decimal number: digits and one '.', at most 2
// decimals and 12 integer digits. The rule is a validator, so typed, pasted
// and dropped text are judged alike, on the text as it would result.
#include <QLineEdit>
#include <QValidator>

class CDecimalValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

class CDecimalEdit : public QLineEdit {
  public:
    explicit CDecimalEdit(int id, QWidget *parent = nullptr);

    // Whether text may stand in the edit.
    static bool IsAcceptable(const QString &text);
};
