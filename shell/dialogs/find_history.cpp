/*
 * Keeps the find and replace histories in step with the combo boxes that show them. The vector
 * holds Shift-JIS texts, newest first, while the combo holds QStrings and may be sorted, so
 * entries are matched by text, not by position. SearchBoxText converts a typed text back to the
 * stored form.
 */
#include "shell/dialogs/find_history.h"

#include "platform/message_box.h"
#include "platform/sjis.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCompleter>

#include <algorithm>

void FillHistoryCombo(QComboBox *combo, const std::vector<std::string> &history, bool sorted) {
    // Completion (and the combo's own match on Enter, which follows the
    // completer) must keep the case typed: "ABC" is not "abc" when case counts.
    if (QCompleter *completer = combo->completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);
    combo->clear();
    for (const std::string &entry : history)
        combo->addItem(platform::SjisToQString(entry));
    if (sorted)
        combo->model()->sort(0);
    // Adding to an empty combo selects its first entry, so the selection is dropped again and the
    // box opens blank.
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
}

void AddToHistory(std::vector<std::string> *history, QComboBox *combo, const std::string &text, bool sorted) {
    // A text already present keeps its old place; it does not move to the front.
    if (!history || std::find(history->begin(), history->end(), text) != history->end())
        return;
    const QString shown = platform::SjisToQString(text);
    const QString edit = combo->currentText();
    history->insert(history->begin(), text);
    combo->insertItem(0, shown);
    while (history->size() > kSearchHistoryMax) {
        const QString oldest = platform::SjisToQString(history->back());
        history->pop_back();
        const int at = combo->findText(oldest, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at >= 0)
            combo->removeItem(at);
    }
    if (sorted)
        combo->model()->sort(0);
    // The edit part keeps what the user typed.
    combo->setCurrentIndex(combo->findText(edit, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Setting the index rewrites the edit part, and -1 empties it, so the typed text goes back
    // last.
    combo->setEditText(edit);
}

std::optional<std::string> SearchBoxText(const QComboBox *combo) {
    std::optional<std::string> text = platform::QStringToSjis(combo->currentText(), true);
    if (!text)
        platform::AfxMessageBox(QString::fromUtf8("この文字は検索できません"), MB_OK | MB_ICONEXCLAMATION);
    return text;
}
