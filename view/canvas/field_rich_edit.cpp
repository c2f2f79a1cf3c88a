/*
 * Edits a field's text as plain text on top of QTextEdit. Text and selection are converted both
 * ways, because the document holds a line break as one character while callers see CR LF as two.
 * Key presses go to HandleMoveKeys first, and what it leaves reaches QTextEdit. Right clicks,
 * input-method commits and pastes are likewise looked at before the base class can act on them.
 */
#include "view/canvas/field_rich_edit.h"

#include "platform/messages.h"
#include "view/canvas/field_editor_codes.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

CFieldRichEdit::CFieldRichEdit(QWidget *parent, bool multiLine) : QTextEdit(parent), m_bMultiLine(multiLine) {
    setObjectName(QString::number(IDC_FIELD_EDITOR));
    setAcceptRichText(false);
    setTabChangesFocus(false);
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Several lines wrap at the field's width and scroll down; one line
    // scrolls sideways.
    setLineWrapMode(multiLine ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    // Without the default margin the text starts right at the field's edge.
    document()->setDocumentMargin(0);
    setAttribute(Qt::WA_InputMethodEnabled);
    // mousePressEvent opens the canvas's menu, so QTextEdit's own is kept away.
    setContextMenuPolicy(Qt::NoContextMenu);
}

CFieldRichEdit::~CFieldRichEdit() = default;

QString CFieldRichEdit::EditText() const {
    // The paragraph separators of the document become the stored CR LF.
    QString text = toPlainText();
    text.replace(QChar(u'\n'), QStringLiteral("\r\n"));
    return text;
}

void CFieldRichEdit::SetEditText(const QString &text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(plain);
}

namespace {
// Document positions count a CR LF as one character.
int ToDocPos(const QString &text, int pos) {
    int crlf = 0;
    // A pair counts once both its characters lie before pos: in "ab\r\ncd" position 4 becomes 3.
    // Position 3, between CR and LF, stays 3 and so lands after the break too.
    for (int i = 0; i + 1 < pos && i + 1 < text.size(); ++i)
        if (text[i] == u'\r' && text[i + 1] == u'\n')
            ++crlf;
    return pos - crlf;
}
int FromDocPos(const QString &text, int docPos) {
    int pos = 0, d = 0;
    // Steps over a CR LF as a whole: in "ab\r\ncd" document position 3 gives 4. A docPos beyond
    // the text stops at its end.
    while (d < docPos && pos < text.size()) {
        pos += (text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n') ? 2 : 1;
        ++d;
    }
    return pos;
}
} // namespace

void CFieldRichEdit::SetEditSelection(int start, int length) {
    QTextCursor c = textCursor();
    const QString text = EditText();
    // characterCount includes the final paragraph separator, so an empty document gives 0 here,
    // the last position a cursor can take.
    const int docLength = document()->characterCount() - 1;
    if (length < 0) {
        c.setPosition(0);
        c.setPosition(docLength, QTextCursor::KeepAnchor);
    } else {
        // Clamped because QTextCursor refuses a position outside the document and would stay where
        // it was.
        const int a = std::clamp(ToDocPos(text, start), 0, docLength);
        const int b = std::clamp(ToDocPos(text, start + length), 0, docLength);
        c.setPosition(a);
        c.setPosition(b, QTextCursor::KeepAnchor);
    }
    setTextCursor(c);
}

void CFieldRichEdit::GetEditSelection(int &start, int &end) const {
    const QTextCursor c = textCursor();
    const QString text = EditText();
    start = FromDocPos(text, c.selectionStart());
    end = FromDocPos(text, c.selectionEnd());
}

void CFieldRichEdit::SetEditFont(const QFont &font, const QColor &color) {
    setFont(font);
    document()->setDefaultFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(color);
    // The default font and palette do not override formats the characters already carry, so the
    // whole text is reformatted as well; the merge into the current format covers what is typed
    // next.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(format);
    mergeCurrentCharFormat(format);
}

LRESULT CFieldRichEdit::OnMessage(UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case UM_EDITCANCUT:
    case UM_EDITCANCOPY:
        return textCursor().hasSelection() ? 1 : 0;
    case UM_EDITCANPASTE:
        return QApplication::clipboard()->text().isEmpty() ? 0 : 1;
    case UM_EDITCANUNDO:
        return document()->isUndoAvailable() ? 1 : 0;
    default:
        return 0;
    }
}

bool CFieldRichEdit::event(QEvent *e) {
    // Tab must reach the editor, not move the focus along the dialog chain.
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QTextEdit::event(e);
}

void CFieldRichEdit::keyPressEvent(QKeyEvent *e) {
    // With an owner, Enter leaves a one-line field, and a multi-line one only when m_bEnterNext is
    // set; otherwise QTextEdit gets the key and breaks the line.
    if (field_editor::HandleMoveKeys(e, m_pOwner, !m_bMultiLine || m_bEnterNext))
        return;
    QTextEdit::keyPressEvent(e);
}

void CFieldRichEdit::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::RightButton) {
        const QPoint g = e->globalPosition().toPoint();
        field_editor::ShowDataEntryMenu(this, g.x(), g.y());
        e->accept(); // the canvas under the editor must not show its own menu as well
        return;
    }
    QTextEdit::mousePressEvent(e);
}

// Text still being composed has an empty commit string and brings up no message.
void CFieldRichEdit::inputMethodEvent(QInputMethodEvent *e) {
    // The text goes in as typed and stays for correction; what cannot be
    // stored is pointed out now and refused when the field is committed.
    if (!e->commitString().isEmpty())
        field_editor::CheckEncodable(e->commitString());
    QTextEdit::inputMethodEvent(e);
}

void CFieldRichEdit::insertFromMimeData(const QMimeData *source) {
    if (!source || !source->hasText())
        return;
    // CR LF is replaced before a lone LF, so each break gives one space: "a\r\nb" becomes "a b".
    // The other way round the CR would be left in the text.
    QString text = source->text();
    // One line stays one line.
    if (!m_bMultiLine)
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QChar(u'\n'), QChar(u' '));
    insertPlainText(text);
}
