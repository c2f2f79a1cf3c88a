/*
 * Edits by the user and Enter meet in postValueEntered, which looks up the owner anew for each
 * report.
 */
#include "widgets/controls/digit_edit.h"

#include "platform/messages.h"
#include "widgets/controls/control_owner.h"
#include "widgets/controls/notify_edit.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

QValidator *NewDigitValidator(QObject *parent) {
    // The validator matches the pattern against the whole text, so it needs no anchors.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), parent);
}

CDigitEdit::CDigitEdit(int id, QWidget *parent) : QLineEdit(parent) {
    controls::SetControlId(this, id);
    setValidator(NewDigitValidator(this));
    // textEdited stays silent on setText, so an owner that corrects the text causes no further
    // report.
    connect(this, &QLineEdit::textEdited, this, [this] { postValueEntered(); });
}

void CDigitEdit::postValueEntered() {
    platform::PostMessage(controls::FindOwnerTarget(this), UM_VALUEENTERED, 0, controls::ControlId(this));
}

void CDigitEdit::keyPressEvent(QKeyEvent *event) {
    if (IsEnterKey(event)) {
        event->accept();
        postValueEntered();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
