/*
 * Turns the moving keys of an in-place editor into messages for its owner, tests text against
 * Shift-JIS and opens the canvas's menu. Nothing is kept between calls. The owner is reached by a
 * posted message, the canvas by climbing the parent chain.
 */
#include "view/canvas/field_editor.h"

#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/sjis.h"
#include "view/canvas/field_editor_codes.h"
#include "view/canvas/pict_view.h"

#include <QKeyEvent>

namespace field_editor {

bool HandleMoveKeys(QKeyEvent *event, platform::MessageTarget *owner, bool enterMoves) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Posted: the editor that asks is destroyed only after it returns.
        if (owner)
            platform::PostMessage(owner, UM_FIELDEDITOR, WPARAM(shift || event->key() == Qt::Key_Backtab ? FE_PREV : FE_NEXT),
                                  LPARAM(-1));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without an owner Enter is left to the caller, whereas Tab counts as used up even then,
        // so a caller that obeys the result inserts no tab character.
        if (!enterMoves || !owner)
            return false;
        platform::PostMessage(owner, UM_FIELDEDITOR, WPARAM(shift ? FE_PREV : FE_NEXT), LPARAM(-1));
        return true;
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

bool CheckEncodable(const QString &text) {
    if (platform::QStringToSjis(text, true))
        return true;
    platform::AfxMessageBox(QString::fromUtf8("この文字は入力できません。別の文字に直してください"),
                            MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void ShowDataEntryMenu(QWidget *editor, int globalX, int globalY) {
    // The search starts at the editor itself and stops at the nearest CPictView; with none in the
    // chain, no menu opens.
    for (QWidget *w = editor; w; w = w->parentWidget())
        if (auto *canvas = dynamic_cast<CPictView *>(w)) {
            canvas->ShowContextMenu(QPoint(globalX, globalY), 174);
            return;
        }
}

} // namespace field_editor
