/*
 * Builds a sorted list of face names and converts between the list's Unicode text and Shift-JIS.
 * Filling passes every name through AddFont, which refuses unwanted ones and sets the preview font
 * of the rest. SelectFont searches that list, so it has to be filled first for a face to be found.
 */
#include "widgets/controls/font_combo_box.h"

#include "platform/desktop/font_names.h"
#include "platform/paint/field_fonts.h"
#include "platform/sjis.h"
#include "widgets/controls/control_owner.h"

#include <QFontDatabase>

namespace {

// The faces forms made on Windows name; they draw through MapFaceToFamily.
const char16_t *const kWindowsFaces[] = {u"ＭＳ ゴシック", u"ＭＳ Ｐゴシック", u"ＭＳ 明朝", u"ＭＳ Ｐ明朝"};

} // namespace

CFontComboBox::CFontComboBox(int id, QWidget *parent) : QComboBox(parent) {
    controls::SetControlId(this, id);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    SubclassEdit();
}

void CFontComboBox::SubclassEdit() {
    m_edit = lineEdit();
}

QStringList CFontComboBox::AvailableFaces() {
    QStringList faces;
    for (const char16_t *face : kWindowsFaces)
        faces << QString::fromUtf16(face);
    for (const QString &family : QFontDatabase::families()) {
        // Qt names a family shipped by two foundries twice, "Name [foundry]":
        // the user chooses the family, once.
        QString name = family;
        // "Foo [A]" and "Foo [B]" both become "Foo" here, and AddFont refuses the second. A name
        // starting with the bracket stays whole, as the cut would empty it.
        if (const qsizetype bracket = name.indexOf(QStringLiteral(" [")); bracket > 0 && name.endsWith(QChar(']')))
            name.truncate(bracket);
        const QString japanese = platform::JapaneseFamilyName(name);
        faces << (japanese.isEmpty() ? name : japanese);
    }
    return faces;
}

void CFontComboBox::FillFonts() {
    FillFonts(AvailableFaces());
}

void CFontComboBox::FillFonts(const QStringList &faces) {
    clear();
    for (const QString &face : faces)
        AddFont(face);
    model()->sort(0);
    // The first item added to an empty combo box becomes current by itself; this undoes it.
    setCurrentIndex(-1);
}

bool CFontComboBox::AddFont(const QString &face) {
    if (face.isEmpty() || face.startsWith(QChar('@')))
        return false;
    // Case counts here, so names differing only in case are both listed.
    if (findText(face, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return false;
    if (!platform::QStringToSjis(face))
        return false;
    addItem(face);
    // Each name is shown in its own face, unless that face would draw the
    // name as symbols (or is unknown under this name): then in the list's.
    const QString family = MapFaceToFamily(face);
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    const bool readable = !systems.contains(QFontDatabase::Symbol) &&
                          (systems.contains(QFontDatabase::Latin) || systems.contains(QFontDatabase::Japanese));
    if (readable) {
        QFont itemFont = font();
        itemFont.setFamilies(QStringList{family, QStringLiteral("IPAGothic")});
        // addItem appends, so the new item is the last one; FillFonts sorts only after all are
        // added.
        setItemData(count() - 1, itemFont, Qt::FontRole);
    }
    return true;
}

void CFontComboBox::SelectFont(std::string_view faceSjis, bool exact) {
    QString name = platform::SjisToQString(faceSjis);
    // "Arial (TrueType)" is cut to "Arial " and then loses its trailing blank.
    if (const qsizetype paren = name.indexOf(QChar('(')); paren >= 0) {
        name.truncate(paren);
        while (name.endsWith(QChar(' ')))
            name.chop(1);
    }
    // Neither mode regards case: "arial" finds "Arial". As a prefix, the first match in list order
    // wins.
    const int index = findText(name, exact ? Qt::MatchFixedString : Qt::MatchStartsWith);
    // Index -1 also empties the edit, so an unlisted name must be written after this call.
    setCurrentIndex(index);
    if (index < 0)
        setEditText(name);
}

std::optional<std::string> CFontComboBox::GetFontName() const {
    return platform::QStringToSjis(currentText());
}
