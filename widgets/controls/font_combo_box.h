#pragma once
// The face-name box of the font page and the format toolbar. It lists the
// faces the printer and the screen can draw, without the "@" vertical
// variants and without repeats, plus the Windows faces that forms store:
// those keep their own names in the list and are drawn through the faces
// that stand in for them on this system.
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>

class CFontComboBox : public QComboBox {
  public:
    explicit CFontComboBox(int id, QWidget *parent = nullptr);

    void SubclassEdit();
    bool IsOwnEdit(const QWidget *w) const { return w && w == m_edit; }

    // Fills the list with AvailableFaces().
    void FillFonts();
    // Fills the list with what an enumeration offered, sorted.
    void FillFonts(const QStringList &faces);
    // Adds a face unless it is a vertical "@" variant, already listed, empty
    // or not storable as Shift-JIS; true when added.
    bool AddFont(const QString &face);

    // Selects the face (a trailing " (kind)" is ignored), exactly or as a
    // prefix; when the list lacks it, no item is selected and the name is
    // written into the edit.
    void SelectFont(std::string_view faceSjis, bool exact);
    // The selected or typed face as Shift-JIS; nullopt when the typed text
    // has characters that cannot be stored.
    std::optional<std::string> GetFontName() const;

    // The faces printer and screen share on this system (one font
    // configuration serves both), with the stored Windows faces.
    static QStringList AvailableFaces();

    QLineEdit *m_edit = nullptr;
};
