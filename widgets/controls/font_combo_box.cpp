#include "widgets/controls/font_combo_box.h"

#include "platform/sjis.h"
#include "widgets/controls/control_owner.h"
#include "platform/paint/field_fonts.h"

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
    faces << QFontDatabase::families();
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
    setCurrentIndex(-1);
}

bool CFontComboBox::AddFont(const QString &face) {
    if (face.isEmpty() || face.startsWith(QChar('@')))
        return false;
    if (findText(face, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return false;
    if (!platform::QStringToSjis(face))
        return false;
    addItem(face);
    QFont itemFont = font();
    itemFont.setFamilies(QStringList{MapFaceToFamily(face), QStringLiteral("IPAGothic")});
    setItemData(count() - 1, itemFont, Qt::FontRole);
    return true;
}

void CFontComboBox::SelectFont(std::string_view faceSjis, bool exact) {
    QString name = platform::SjisToQString(faceSjis);
    if (const qsizetype paren = name.indexOf(QChar('(')); paren >= 0) {
        name.truncate(paren);
        while (name.endsWith(QChar(' ')))
            name.chop(1);
    }
    const int index = findText(name, exact ? Qt::MatchFixedString : Qt::MatchStartsWith);
    setCurrentIndex(index);
    if (index < 0)
        setEditText(name);
}

std::optional<std::string> CFontComboBox::GetFontName() const {
    return platform::QStringToSjis(currentText());
}
