#pragma once
// What the canvas needs of an in-place editor, horizontal (CFieldRichEdit)
// or vertical (CVerticalFieldEdit), and the keys and checks both share.
// Positions are QString indices; the canvas converts them to the bytes of
// the stored Shift-JIS text.
#include "platform/message_target.h"

#include <QColor>
#include <QFont>
#include <QString>

class QKeyEvent;
class QWidget;

class IFieldEditor {
public:
    virtual ~IFieldEditor() = default;
    virtual QWidget *Widget() = 0;
    virtual QString EditText() const = 0;
    virtual void SetEditText(const QString &text) = 0;
    // length -1 selects everything.
    virtual void SetEditSelection(int start, int length) = 0;
    virtual void GetEditSelection(int &start, int &end) const = 0;
    virtual void SetEditFont(const QFont &font, const QColor &color) = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    virtual bool IsReadOnly() const = 0;
    // m_bEnterNext and the owner that gets the posted moves.
    virtual void SetEnterNext(bool enterNext) = 0;
    virtual void SetOwner(platform::MessageTarget *owner) = 0;
};

namespace field_editor {

// Tab, Enter and Esc as both editors take them: true when the key is used
// up. Tab always posts a move to the owner, Enter only when enterMoves; Esc
// is swallowed.
bool HandleMoveKeys(QKeyEvent *event, platform::MessageTarget *owner, bool enterMoves);

// True when text can be stored; otherwise the user is told and false.
bool CheckEncodable(const QString &text);

// The canvas's data-entry menu (174) at a global position, for an editor on it.
void ShowDataEntryMenu(QWidget *editor, int globalX, int globalY);

} // namespace field_editor
