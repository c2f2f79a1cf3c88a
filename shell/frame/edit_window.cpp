/*
 * Lets clipboard and undo code act on a line edit, a rich text edit or a plain text edit through
 * one QWidget pointer. AsEditWindow narrows a widget to such an edit or null. The other functions
 * find the concrete type again on each call and keep no state. For null or another kind of widget
 * the queries answer false and the actions do nothing.
 */
#include "shell/frame/edit_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The callback is compiled for all three edit types, so it must fit each of them and return the
// same type. The last cast may give null, which is why callers test their pointer.
template <typename F> auto onEdit(QWidget *w, F &&f) {
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return f(line);
    if (auto *text = qobject_cast<QTextEdit *>(w))
        return f(text);
    return f(qobject_cast<QPlainTextEdit *>(w));
}

} // namespace

QWidget *AsEditWindow(QWidget *w) {
    if (!w)
        return nullptr;
    // A combo box that is not editable has no line edit, so this gives null as well.
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->lineEdit();
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w))
        return w;
    return nullptr;
}

bool IsEditWritable(QWidget *edit) {
    return onEdit(edit, [](auto *e) { return e && !e->isReadOnly(); });
}

bool EditHasSelection(QWidget *edit) {
    if (auto *line = qobject_cast<QLineEdit *>(edit))
        return line->hasSelectedText();
    if (auto *text = qobject_cast<QTextEdit *>(edit))
        return text->textCursor().hasSelection();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(edit))
        return plain->textCursor().hasSelection();
    return false;
}

bool EditCanUndo(QWidget *edit) {
    if (auto *line = qobject_cast<QLineEdit *>(edit))
        return line->isUndoAvailable();
    // The undo stack belongs to the document, not to the widget.
    if (auto *text = qobject_cast<QTextEdit *>(edit))
        return text->document()->isUndoAvailable();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(edit))
        return plain->document()->isUndoAvailable();
    return false;
}

void EditCopy(QWidget *edit) {
    onEdit(edit, [](auto *e) {
        if (e)
            e->copy();
    });
}

void EditCut(QWidget *edit) {
    onEdit(edit, [](auto *e) {
        if (e)
            e->cut();
    });
}

void EditPaste(QWidget *edit) {
    onEdit(edit, [](auto *e) {
        if (e)
            e->paste();
    });
}

void EditClear(QWidget *edit) {
    if (auto *line = qobject_cast<QLineEdit *>(edit)) {
        if (line->hasSelectedText()) // only the selection, never the character at the caret
            line->del();
    } else if (auto *text = qobject_cast<QTextEdit *>(edit))
        text->textCursor().removeSelectedText();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(edit))
        plain->textCursor().removeSelectedText();
}

void EditUndo(QWidget *edit) {
    onEdit(edit, [](auto *e) {
        if (e)
            e->undo();
    });
}

void EditSelectAll(QWidget *edit) {
    onEdit(edit, [](auto *e) {
        if (e)
            e->selectAll();
    });
}
