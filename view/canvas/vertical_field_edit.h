#pragma once
// The in-place editor of a vertical field. Columns run top to bottom and
// follow each other right to left, and every character is drawn with the
// vertical rules the printer uses (full-width upright, half-width characters
// and long-vowel marks turned, small kana and 、。 at the upper right), so the
// value looks while typed as it will print. It has a caret, a selection,
// the input method's preedit in place, the clipboard and the movement keys
// of vertical text: Up and Down along the column, Left to the next column,
// Right to the previous one, Home and End to the column's ends.
#include "view/canvas/field_editor.h"
#include "view/draw/vertical_text.h"

#include <QWidget>

#include <utility>
#include <vector>

class CVerticalFieldEdit : public QWidget, public platform::MessageTarget, public IFieldEditor {
public:
    // multiLine: a full column continues in the next; otherwise one column
    // that scrolls down.
    CVerticalFieldEdit(QWidget *parent, bool multiLine);
    ~CVerticalFieldEdit() override;

    QWidget *Widget() override { return this; }
    QString EditText() const override;
    void SetEditText(const QString &text) override;
    void SetEditSelection(int start, int length) override;
    void GetEditSelection(int &start, int &end) const override;
    void SetEditFont(const QFont &font, const QColor &color) override;
    void SetReadOnly(bool readOnly) override { m_bReadOnly = readOnly; }
    bool IsReadOnly() const override { return m_bReadOnly; }
    void SetEnterNext(bool enterNext) override { m_bEnterNext = enterNext; }
    void SetOwner(platform::MessageTarget *owner) override { m_pOwner = owner; }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Where the column of the first character has its right edge and top,
    // in widget pixels (the printer's column origin for this editor).
    QPointF ColumnOrigin(int column) const;
    // The column and the top of the character at position pos of the text
    // as shown (with any preedit), for tests and the caret.
    std::pair<int, double> PositionOf(int pos) const;
    const QString &Preedit() const { return m_preedit; }
    int CaretPosition() const { return m_caret; }

    static constexpr int kMargin = 1;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Glyph {
        int column = 0;
        double top = 0;
        double advance = 0;
        bool newline = false;
    };
    QString Shown() const; // the text with the preedit at the caret
    void Relayout();
    void KeepCaretVisible();
    double ColumnRight(int column) const;
    int HitTest(const QPointF &p) const; // a text position (without preedit)
    int PositionInColumn(int column, double y) const;
    void MoveCaret(int pos, bool extend);
    void Insert(const QString &text);
    void DeleteSelection();
    bool HasSelection() const { return m_caret != m_anchor; }
    QString SelectedText() const;
    void PushUndo();
    void Changed();

    QString m_text; // paragraphs separated by '\n'
    QString m_preedit;
    int m_preeditCursor = 0;
    int m_caret = 0;
    int m_anchor = 0;
    bool m_bMultiLine;
    bool m_bReadOnly = false;
    BOOL m_bEnterNext = FALSE;
    platform::MessageTarget *m_pOwner = nullptr;
    QFont m_font;
    QColor m_color = Qt::black;
    std::vector<Glyph> m_glyphs; // of Shown()
    int m_endColumn = 0;
    double m_endTop = 0;
    double m_pitch = 1;
    double m_scrollX = 0, m_scrollY = 0;
    std::vector<std::pair<QString, int>> m_undo;
};
