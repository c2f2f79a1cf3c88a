/*
 * Passes requests for a file name to the one installed presenter and widens filter patterns to
 * match either letter case. The two request functions set the save flag themselves, whatever the
 * caller put there, and both answer as if cancelled when no presenter is set or QuestionsEnded()
 * is true.
 */
#include "platform/file_dialog.h"

#include "platform/message_box.h"

namespace platform {

namespace {
FileDialogPresenter g_presenter;
}

void SetFileDialogPresenter(FileDialogPresenter presenter) { g_presenter = std::move(presenter); }
FileDialogPresenter CurrentFileDialogPresenter() { return g_presenter; }

namespace {

// Only letters with two distinct cases become a bracket pair: "*.tif" gives "*.[tT][iI][fF]",
// while digits, dots and kanji stay as they are.
QString AnyCasePattern(const QString &pattern) {
    QString out;
    for (QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

} // namespace

QStringList AnyCaseNameFilters(const QString &filter) {
    QStringList entries = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    for (QString &entry : entries) {
        const qsizetype open = entry.lastIndexOf(QLatin1Char('('));
        if (open < 0 || !entry.endsWith(QLatin1Char(')')))
            continue;
        const QStringList patterns =
            entry.mid(open + 1, entry.size() - open - 2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // "*.bmp *.BMP" widens to the same pattern twice, which is listed once.
        QStringList anyCase;
        for (const QString &p : patterns)
            if (!anyCase.contains(AnyCasePattern(p)))
                anyCase.append(AnyCasePattern(p));
        entry += QStringLiteral(" (") + anyCase.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries;
}

std::optional<QString> GetOpenFileName(const FileDialogRequest &req) {
    if (!g_presenter || QuestionsEnded())
        return std::nullopt;
    FileDialogRequest r = req;
    r.save = false;
    return g_presenter(r);
}

std::optional<QString> GetSaveFileName(FileDialogRequest req) {
    if (!g_presenter || QuestionsEnded())
        return std::nullopt;
    req.save = true;
    return g_presenter(req);
}

} // namespace platform
