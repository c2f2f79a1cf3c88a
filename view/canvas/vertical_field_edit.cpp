/*
 * Edits a string as vertical text in a widget, keeping it in m_text with plain '\n' breaks while
 * callers exchange CR LF. Edits and caret moves change the text, m_caret or m_anchor and then call
 * Changed, which rebuilds the glyph table, scrolls to the caret and asks for a repaint. The table
 * has one entry per character shown, preedit included, and painting, caret placement and hit
 * testing take their positions from it. The selection is the stretch between anchor and caret, in
 * either direction. Typing, deleting and input method commits save an undo state before they touch
 * the text.
 */
#include "view/canvas/vertical_field_edit.h"

#include "platform/messages.h"
#include "view/canvas/field_editor_codes.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <tuple>

CVerticalFieldEdit::CVerticalFieldEdit(QWidget *parent, bool multiLine) : QWidget(parent), m_bMultiLine(multiLine) {
    setObjectName(QString::number(IDC_FIELD_EDITOR));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
    m_font = font();
    // Fills the glyph table and m_pitch before the first paint or hit test can read them.
    Relayout();
}

CVerticalFieldEdit::~CVerticalFieldEdit() = default;

QString CVerticalFieldEdit::EditText() const {
    QString text = m_text;
    text.replace(QChar(u'\n'), QStringLiteral("\r\n"));
    return text;
}

// Replaces the whole value and puts the caret at its end. The undo list is emptied, so Undo cannot
// go back past the value loaded here.
void CVerticalFieldEdit::SetEditText(const QString &text) {
    m_text = text;
    m_text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_caret = m_anchor = int(m_text.size());
    m_undo.clear();
    Changed();
}

void CVerticalFieldEdit::SetEditSelection(int start, int length) {
    const int n = int(m_text.size());
    // A negative length selects the whole text whatever start is; Select All calls it with (0,
    // -1). Otherwise both ends are clamped, so a range past the end is cut to the text.
    if (length < 0) {
        m_anchor = 0;
        m_caret = n;
    } else {
        m_anchor = std::clamp(start, 0, n);
        m_caret = std::clamp(start + length, 0, n);
    }
    Changed();
}

void CVerticalFieldEdit::GetEditSelection(int &start, int &end) const {
    // Positions of the stored text, where a line break is CR LF.
    auto stored = [this](int pos) { return pos + int(m_text.left(pos).count(QChar(u'\n'))); };
    // Each '\n' before a position adds one: in "ab\ncd" the internal position 3, before c, is
    // reported as 4. Taking the smaller end first gives start <= end even for a selection made
    // backwards.
    start = stored(std::min(m_caret, m_anchor));
    end = stored(std::max(m_caret, m_anchor));
}

void CVerticalFieldEdit::SetEditFont(const QFont &font, const QColor &color) {
    m_font = font;
    m_color = color;
    setFont(font);
    Changed();
}

LRESULT CVerticalFieldEdit::OnMessage(UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case UM_EDITCANCUT:
    case UM_EDITCANCOPY:
        return HasSelection() ? 1 : 0;
    case UM_EDITCANPASTE:
        return QApplication::clipboard()->text().isEmpty() ? 0 : 1;
    case UM_EDITCANUNDO:
        return m_undo.empty() ? 0 : 1;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- layout

QString CVerticalFieldEdit::Shown() const {
    if (m_preedit.isEmpty())
        return m_text;
    return m_text.left(m_caret) + m_preedit + m_text.mid(m_caret);
}

double CVerticalFieldEdit::ColumnRight(int column) const { return width() - kMargin - column * m_pitch + m_scrollX; }

QPointF CVerticalFieldEdit::ColumnOrigin(int column) const { return {ColumnRight(column), kMargin + m_scrollY}; }

// Gives each character of the shown text a column and a top by walking down from the margin. Tops
// are unscrolled; readers add m_scrollY themselves. The result depends on text, preedit, font and
// height, so a change to one of these needs a new run.
void CVerticalFieldEdit::Relayout() {
    const QFontMetricsF fm(m_font);
    const CellMetrics cell = CellMetricsOf(m_font, fm);
    // The floor of 1 keeps the pitch usable as a divisor in HitTest.
    m_pitch = std::max(1.0, cell.em);
    const double bottom = height() - kMargin;
    const QString shown = Shown();
    m_glyphs.clear();
    m_glyphs.reserve(size_t(shown.size()));
    int column = 0;
    double y = kMargin;
    for (QChar ch : shown) {
        if (ch == u'\n') {
            // A line break gets an entry of no height, so that an index into the table stays equal
            // to an index into the shown text.
            m_glyphs.push_back({column, y, 0, true});
            ++column;
            y = kMargin;
            continue;
        }
        const double advance = VerticalAdvance(fm, cell, ch);
        // A full column goes on in the next one, as the printer breaks lines.
        if (m_bMultiLine && y > kMargin && y + advance > bottom) {
            ++column;
            y = kMargin;
        }
        m_glyphs.push_back({column, y, advance, false});
        y += advance;
    }
    // The place after the last character, where a caret at the end of the text stands; it has no
    // entry of its own.
    m_endColumn = column;
    m_endTop = y;
}

std::pair<int, double> CVerticalFieldEdit::PositionOf(int pos) const {
    if (pos >= 0 && size_t(pos) < m_glyphs.size())
        return {m_glyphs[size_t(pos)].column, m_glyphs[size_t(pos)].top};
    return {m_endColumn, m_endTop};
}

// Scrolls just far enough to show the caret, including its place inside a preedit. It reads the
// glyph table, so Relayout must have run first.
void CVerticalFieldEdit::KeepCaretVisible() {
    const int shownCaret = m_caret + m_preeditCursor;
    const auto [column, top] = PositionOf(shownCaret);
    const double em = m_pitch;
    if (m_bMultiLine) {
        // Columns beyond the left edge scroll in from the left.
        const double left = width() - kMargin - (column + 1) * m_pitch;
        // With width 100 and pitch 20, column 5 has its left edge at 99 - 120 = -21, so m_scrollX
        // becomes 21 and that edge lands on 0. Going back to column 0 would put its right edge at
        // 120, beyond the width, and the scroll returns to 0.
        if (left + m_scrollX < 0)
            m_scrollX = -left;
        else if (width() - kMargin - column * m_pitch + m_scrollX > width())
            m_scrollX = column * m_pitch;
        m_scrollX = std::max(0.0, m_scrollX);
    } else {
        const double bottom = height() - kMargin;
        // A single column moves up by a negative m_scrollY. With height 50 and em 20, a caret at
        // top 41 needs room to 61, so the scroll becomes 49 - 41 - 20 = -12. The check against the
        // top margin comes second and so wins when the editor is too short for both.
        if (top + em + m_scrollY > bottom)
            m_scrollY = bottom - top - em;
        if (top + m_scrollY < kMargin)
            m_scrollY = kMargin - top;
        m_scrollY = std::min(0.0, m_scrollY);
    }
}

// The common last step after a change of text, caret, selection, preedit or font. The order
// matters: scrolling needs the new layout, and the input method is told last so that it asks for
// the final caret rectangle.
void CVerticalFieldEdit::Changed() {
    Relayout();
    KeepCaretVisible();
    update();
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImSurroundingText | Qt::ImCursorPosition);
}

void CVerticalFieldEdit::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A new height moves the column breaks, and a new width moves the columns, which are measured
    // from the right edge.
    Relayout();
    KeepCaretVisible();
}

int CVerticalFieldEdit::PositionInColumn(int column, double y) const {
    // The text positions whose characters stand in the column; the caret
    // goes before the character under y, or after the column's last one.
    int last = -1;
    for (int i = 0; i < int(m_text.size()) && size_t(i) < m_glyphs.size(); ++i) {
        const Glyph &g = m_glyphs[size_t(i)];
        if (g.column < column)
            continue;
        if (g.column > column)
            return last >= 0 ? last : i;
        // The caret stops before the line break that ends a column. In an empty paragraph the
        // break is the column's single entry, so this is also how the caret gets there.
        if (g.newline)
            return i;
        // The middle of the character decides: above it the caret goes before the character, below
        // it the search goes on to the next one.
        if (y < g.top + g.advance / 2)
            return i;
        last = i + 1;
    }
    // Left from the last column asks for a column that does not exist and so moves the caret to
    // the end of the text.
    if (column > m_endColumn)
        return int(m_text.size());
    return last >= 0 ? last : int(m_text.size());
}

int CVerticalFieldEdit::HitTest(const QPointF &p) const {
    // The inverse of ColumnRight. With width 100, pitch 20 and no scroll, x = 70 gives 29 / 20 =
    // 1.45, column 1. A point in the right margin gives a negative number and is taken as column
    // 0.
    const int column = std::max(0, int(std::floor((width() - kMargin + m_scrollX - p.x()) / m_pitch)));
    return PositionInColumn(column, p.y() - m_scrollY);
}

// ---------------------------------------------------------------- painting

void CVerticalFieldEdit::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setFont(m_font);
    const QFontMetricsF fm(m_font);
    const CellMetrics cell = CellMetricsOf(m_font, fm);
    const QString shown = Shown();
    const int selStart = std::min(m_caret, m_anchor), selEnd = std::max(m_caret, m_anchor);
    const int preStart = m_caret, preEnd = m_caret + int(m_preedit.size());
    // Turns an index of the shown text into one of m_text, or -1 inside the preedit. With the
    // caret at 2 and a preedit of 3, index 1 stays 1, indexes 2 to 4 give -1 and 5 gives 2. Since
    // selStart is at least 0, the -1 keeps the preedit out of the highlight.
    auto shownIndexToText = [&](int i) { return i < preStart ? i : (i >= preEnd ? i - int(m_preedit.size()) : -1); };

    // Selection first, under the characters.
    const QColor highlight = palette().color(QPalette::Highlight).lighter(160);
    for (int i = 0; i < int(m_glyphs.size()); ++i) {
        const int t = shownIndexToText(i);
        const Glyph &g = m_glyphs[size_t(i)];
        if (t < selStart || t >= selEnd || g.newline)
            continue;
        const double right = ColumnRight(g.column);
        p.fillRect(QRectF(right - cell.em, g.top + m_scrollY, cell.em, g.advance), highlight);
    }
    // The characters, one run per column, with the printer's own routine.
    p.setPen(m_color);
    const int n = int(m_glyphs.size());
    for (int i = 0; i < n;) {
        if (m_glyphs[size_t(i)].newline) {
            ++i;
            continue;
        }
        const Glyph &first = m_glyphs[size_t(i)];
        int j = i;
        // A run ends at a line break or where the column changes, so one starting point, the top
        // of its first character, serves the whole run.
        while (j < n && !m_glyphs[size_t(j)].newline && m_glyphs[size_t(j)].column == first.column)
            ++j;
        DrawVerticalText(p, fm, cell, ColumnRight(first.column), first.top + m_scrollY, shown.mid(i, j - i));
        i = j;
    }
    // The preedit is underlined along its column (on its left side).
    if (!m_preedit.isEmpty()) {
        p.setPen(QPen(m_color, 1, Qt::DotLine));
        for (int k = preStart; k < preEnd && size_t(k) < m_glyphs.size(); ++k) {
            const Glyph &g = m_glyphs[size_t(k)];
            const double x = ColumnRight(g.column) - cell.em;
            p.drawLine(QPointF(x, g.top + m_scrollY), QPointF(x, g.top + g.advance + m_scrollY));
        }
    }
    // The caret lies across the column.
    if (hasFocus() && !HasSelection()) {
        const auto [column, top] = PositionOf(m_caret + m_preeditCursor);
        const double right = ColumnRight(column);
        p.setPen(QPen(m_color, 1));
        p.drawLine(QPointF(right - cell.em, top + m_scrollY), QPointF(right, top + m_scrollY));
    }
}

// ---------------------------------------------------------------- editing

void CVerticalFieldEdit::PushUndo() {
    // Saves text and caret as they are now, so it must be called before the change it is to undo.
    // The 101st state pushes out the oldest one.
    m_undo.emplace_back(m_text, m_caret);
    if (m_undo.size() > 100)
        m_undo.erase(m_undo.begin());
}

QString CVerticalFieldEdit::SelectedText() const {
    const int a = std::min(m_caret, m_anchor), b = std::max(m_caret, m_anchor);
    return m_text.mid(a, b - a);
}

// Leaves the caret where the removed text began, and does nothing to the text when caret and
// anchor are equal. Saving undo and calling Changed are left to the caller.
void CVerticalFieldEdit::DeleteSelection() {
    const int a = std::min(m_caret, m_anchor), b = std::max(m_caret, m_anchor);
    m_text.remove(a, b - a);
    m_caret = m_anchor = a;
}

void CVerticalFieldEdit::Insert(const QString &text) {
    if (m_bReadOnly)
        return;
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A single column has no place for a second paragraph, so pasted breaks become spaces.
    if (!m_bMultiLine)
        t.replace(QChar(u'\n'), QChar(u' '));
    // One saved state covers both removing the selection and inserting, so a single Undo brings
    // the replaced text back.
    PushUndo();
    DeleteSelection();
    m_text.insert(m_caret, t);
    m_caret = m_anchor = m_caret + int(t.size());
    Changed();
}

// Without extend the anchor follows the caret and the selection collapses; with it the anchor
// stays as the fixed end. Callers may pass caret - 1 or + 1 unchecked because of the clamp.
void CVerticalFieldEdit::MoveCaret(int pos, bool extend) {
    m_caret = std::clamp(pos, 0, int(m_text.size()));
    if (!extend)
        m_anchor = m_caret;
    Changed();
}

bool CVerticalFieldEdit::event(QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // QWidget::event would use Tab to move the focus, so both Tab keys are handed straight to
        // keyPressEvent and reported as handled.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    // The caret is painted only with focus, so gaining or losing it needs a repaint.
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
        update();
    return QWidget::event(e);
}

void CVerticalFieldEdit::keyPressEvent(QKeyEvent *e) {
    // The movement keys of data entry come first; a key taken there does not reach the editing
    // below. The last argument is true for a single column whatever m_bEnterNext says.
    if (field_editor::HandleMoveKeys(e, m_pOwner, m_bEnterNext || !m_bMultiLine))
        return;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const auto [column, top] = PositionOf(m_caret);
    if (e->matches(QKeySequence::Copy)) {
        if (HasSelection())
            QApplication::clipboard()->setText(SelectedText());
        return;
    }
    if (e->matches(QKeySequence::Cut)) {
        if (HasSelection() && !m_bReadOnly) {
            QApplication::clipboard()->setText(SelectedText());
            PushUndo();
            DeleteSelection();
            Changed();
        }
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        Insert(QApplication::clipboard()->text());
        return;
    }
    if (e->matches(QKeySequence::SelectAll)) {
        SetEditSelection(0, -1);
        return;
    }
    if (e->matches(QKeySequence::Undo)) {
        if (!m_undo.empty() && !m_bReadOnly) {
            std::tie(m_text, m_caret) = m_undo.back();
            m_undo.pop_back();
            m_caret = m_anchor = std::clamp(m_caret, 0, int(m_text.size()));
            Changed();
        }
        return;
    }
    switch (e->key()) {
    case Qt::Key_Up: MoveCaret(m_caret - 1, shift); return;
    case Qt::Key_Down: MoveCaret(m_caret + 1, shift); return;
    // The present top serves as the height to look for, so the caret lands beside its old place in
    // the neighbouring column.
    case Qt::Key_Left: MoveCaret(PositionInColumn(column + 1, top), shift); return;
    case Qt::Key_Right:
        if (column > 0)
            MoveCaret(PositionInColumn(column - 1, top), shift);
        return;
    // The huge heights lie beyond every character, which makes PositionInColumn pick the first or
    // last place of the column.
    case Qt::Key_Home: MoveCaret(ctrl ? 0 : PositionInColumn(column, -1e9), shift); return;
    case Qt::Key_End: MoveCaret(ctrl ? int(m_text.size()) : PositionInColumn(column, 1e9), shift); return;
    case Qt::Key_Backspace:
        if (m_bReadOnly)
            return;
        // Without a selection the character before the caret is selected first, so both cases
        // share one deletion. At the start of the text nothing gets selected and no undo state is
        // saved.
        if (!HasSelection() && m_caret > 0)
            m_anchor = m_caret - 1;
        if (HasSelection()) {
            PushUndo();
            DeleteSelection();
            Changed();
        }
        return;
    case Qt::Key_Delete:
        if (m_bReadOnly)
            return;
        if (!HasSelection() && m_caret < int(m_text.size()))
            m_anchor = m_caret + 1;
        if (HasSelection()) {
            PushUndo();
            DeleteSelection();
            Changed();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Insert(QStringLiteral("\n"));
        return;
    default:
        break;
    }
    const QString typed = e->text();
    // Control characters and Ctrl combinations carry text too in some cases; these tests keep them
    // out of the value.
    if (!typed.isEmpty() && !ctrl && typed[0].isPrint())
        Insert(typed);
}

void CVerticalFieldEdit::mousePressEvent(QMouseEvent *e) {
    setFocus(Qt::MouseFocusReason);
    if (e->button() == Qt::RightButton) {
        const QPoint g = e->globalPosition().toPoint();
        // The menu opens without moving the caret, so a selection is still there for its commands.
        field_editor::ShowDataEntryMenu(this, g.x(), g.y());
        return;
    }
    if (e->button() == Qt::LeftButton)
        MoveCaret(HitTest(e->position()), e->modifiers() & Qt::ShiftModifier);
}

void CVerticalFieldEdit::mouseMoveEvent(QMouseEvent *e) {
    // The anchor was set by the press, so dragging moves just the caret end of the selection.
    if (e->buttons() & Qt::LeftButton)
        MoveCaret(HitTest(e->position()), true);
}

void CVerticalFieldEdit::inputMethodEvent(QInputMethodEvent *e) {
    if (m_bReadOnly) {
        e->ignore();
        return;
    }
    // Updates that carry only a preedit skip this block: m_text stays as it was and no undo state
    // is made while composing.
    if (!e->commitString().isEmpty() || e->replacementLength() > 0) {
        // What cannot be stored is pointed out now, kept for correction and
        // refused when the field is committed.
        if (!e->commitString().isEmpty())
            field_editor::CheckEncodable(e->commitString());
        PushUndo();
        if (e->replacementLength() > 0 && !HasSelection()) {
            // The replaced range is counted from the caret: with the caret at 5, start -2 and
            // length 2 remove positions 3 and 4. When there is a selection, that is removed
            // instead.
            const int from = std::clamp(m_caret + e->replacementStart(), 0, int(m_text.size()));
            const int to = std::clamp(from + e->replacementLength(), 0, int(m_text.size()));
            m_text.remove(from, to - from);
            m_caret = m_anchor = from;
        }
        DeleteSelection();
        m_text.insert(m_caret, e->commitString());
        m_caret = m_anchor = m_caret + int(e->commitString().size());
    }
    m_preedit = e->preeditString();
    // The cursor stands at the end of the preedit unless an attribute places it. An empty preedit
    // gives 0, so m_caret + m_preeditCursor is then the plain caret.
    m_preeditCursor = int(m_preedit.size());
    for (const QInputMethodEvent::Attribute &a : e->attributes())
        if (a.type == QInputMethodEvent::Cursor)
            m_preeditCursor = std::clamp(a.start, 0, int(m_preedit.size()));
    e->accept();
    Changed();
}

QVariant CVerticalFieldEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return !m_bReadOnly;
    case Qt::ImCursorRectangle: {
        // Follows the cursor within the preedit, with scrolling included, so that the input
        // method's window can stay beside the character being composed.
        const auto [column, top] = PositionOf(m_caret + m_preeditCursor);
        const double right = ColumnRight(column);
        return QRectF(right - m_pitch, top + m_scrollY, m_pitch, 1).toRect();
    }
    case Qt::ImFont:
        return m_font;
    case Qt::ImCursorPosition:
        // Caret and anchor count in m_text without the preedit, which matches the whole text
        // returned as surrounding text.
        return m_caret;
    case Qt::ImAnchorPosition:
        return m_anchor;
    case Qt::ImSurroundingText:
        return m_text;
    case Qt::ImCurrentSelection:
        return SelectedText();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return QWidget::inputMethodQuery(query);
    }
}
