#pragma once
// The in-place editor of a horizontal field: a plain-text edit laid exactly
// over the field, in the field's font and colour at the current zoom. It
// only posts its moves (Tab, Enter) to the canvas; the canvas opens, commits
// and closes it.
#include "view/canvas/field_editor.h"

#include <QTextEdit>

class CFieldRichEdit : public QTextEdit, public platform::MessageTarget, public IFieldEditor {
public:
    // multiLine: Enter breaks lines (otherwise it moves on, text scrolls sideways).
    CFieldRichEdit(QWidget *parent, bool multiLine);
    ~CFieldRichEdit() override;

    QWidget *Widget() override { return this; }
    QString EditText() const override;
    void SetEditText(const QString &text) override;
    void SetEditSelection(int start, int length) override;
    void GetEditSelection(int &start, int &end) const override;
    void SetEditFont(const QFont &font, const QColor &color) override;
    void SetReadOnly(bool readOnly) override { setReadOnly(readOnly); }
    bool IsReadOnly() const override { return isReadOnly(); }
    void SetEnterNext(bool enterNext) override { m_bEnterNext = enterNext; }
    void SetOwner(platform::MessageTarget *owner) override { m_pOwner = owner; }

    // UM_EDITCANCUT, UM_EDITCANCOPY, UM_EDITCANPASTE, UM_EDITCANUNDO.
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    BOOL m_bEnterNext = FALSE;
    platform::MessageTarget *m_pOwner = nullptr;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    bool m_bMultiLine;
};
