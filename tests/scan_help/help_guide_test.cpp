// The help guide names menus, keys and buttons as the program shows them:
// every bracketed name is a command, a menu or a dialog's button, every
// "[A] → [B]" path leads through the menus the command table builds, and a
// key written after a path is the key that item shows.
#include "model/attr/field_attr_list.h"
#include "shell/frame/command_table.h"
#include "shell/import/import_preview_dlg.h"
#include "shell/import/import_wizard.h"
#include "view/dialogs/skew_correct_dlg.h"
#include "view/form_view/import_settings.h"
#include "view/print_dialogs/paper_offset_dlg.h"
#include "view/print_dialogs/print_dlg.h"

#include <QAbstractButton>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// A text as the user reads it: without the mnemonic "(&X)" or "&", the key
// after the tab and the "..." that announces a dialog.
QString Shown(std::string_view utf8) {
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.trimmed();
}

QString KeyShown(std::string_view menuText) {
    return QString::fromUtf8(menuText.data(), qsizetype(menuText.size())).section(QLatin1Char('\t'), 1);
}

void AddButtons(const QWidget &dialog, QSet<QString> &names) {
    for (const QAbstractButton *b : dialog.findChildren<QAbstractButton *>())
        if (!b->text().isEmpty())
            names.insert(Shown(b->text().toStdString()));
}

// The buttons of the dialogs the guide walks through.
QSet<QString> DialogButtonNames() {
    QSet<QString> names;
    AddButtons(CPaperOffsetDlg(), names);
    AddButtons(CSkewCorrectDlg(), names);
    AddButtons(CPrintDlg(PrintDlgChoices{}), names);
    AddButtons(CImportPreviewDlg(), names);
    CImportSettings settings;
    CFieldAttrList list;
    CImportWizardDlg wizard(settings, list, {});
    for (int page = 0; page < 3; ++page) {
        wizard.ShowPage(page);
        AddButtons(wizard, names);
    }
    return names;
}

void AddMenuNames(std::span<const MenuNode> nodes, QSet<QString> &names) {
    for (const MenuNode &n : nodes)
        if (n.kind == MenuNode::Popup) {
            names.insert(Shown(n.text));
            AddMenuNames(n.children, names);
        }
}

// Every name a bracket may hold: menu items and tool-tip names of the
// command table, the menus' popups, the dialogs' buttons.
const QSet<QString> &KnownNames() {
    static const QSet<QString> names = [] {
        QSet<QString> all = DialogButtonNames();
        for (const CommandDef &def : CommandTable()) {
            if (!def.menuText.empty())
                all.insert(Shown(def.menuText));
            if (!ToolTipOf(def).empty())
                all.insert(Shown(ToolTipOf(def)));
        }
        for (MenuResource menu : {MenuResource::Menu128, MenuResource::Menu163})
            AddMenuNames(MenuLayout(menu), all);
        return all;
    }();
    return names;
}

// The item a path reaches in one menu resource, or null; a path that ends
// on a popup reaches a node without a command.
const MenuNode *Walk(std::span<const MenuNode> level, const QStringList &path) {
    const MenuNode *found = nullptr;
    for (const QString &step : path) {
        found = nullptr;
        for (const MenuNode &n : level) {
            const CommandDef *def = n.kind == MenuNode::Item ? FindCommand(n.id) : nullptr;
            const QString text = n.kind == MenuNode::Popup ? Shown(n.text) : def ? Shown(def->menuText) : QString();
            if (!text.isEmpty() && text == step) {
                found = &n;
                break;
            }
        }
        if (!found)
            return nullptr;
        level = found->children;
    }
    return found;
}

// The visible text of an HTML page: without code samples, tags and the
// style sheet.
QString VisibleText(QString html) {
    html.remove(QRegularExpression(QStringLiteral("<(style|code)[^>]*>.*?</\\1>"),
                                   QRegularExpression::DotMatchesEverythingOption));
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return html;
}

// What the guide gets wrong, one line per fault.
QStringList GuideProblems(const QString &html) {
    QStringList problems;
    const QString text = VisibleText(html);
    static const QRegularExpression pathRe(
        QStringLiteral("\\[([^\\]]+)\\](?:\\s*→\\s*\\[[^\\]]+\\])*(?:\\s*\\(([^)\\[]*)\\))?"));
    static const QRegularExpression stepRe(QStringLiteral("\\[([^\\]]+)\\]"));
    static const QRegularExpression keyRe(QStringLiteral("^(F\\d+|(Ctrl|Alt|Shift)\\+.+|Del)$"));
    for (auto m = pathRe.globalMatch(text); m.hasNext();) {
        const auto match = m.next();
        const QString whole = match.captured(0);
        QStringList steps;
        for (auto s = stepRe.globalMatch(whole); s.hasNext();)
            steps << s.next().captured(1).trimmed();
        const QString key = match.captured(2).trimmed();
        if (steps.size() == 1) {
            if (!KnownNames().contains(steps[0]))
                problems << QStringLiteral("no command, menu or button [%1]").arg(steps[0]);
            if (keyRe.match(key).hasMatch()) // a key needs the menu path it belongs to
                problems << QStringLiteral("key (%1) without a menu path after [%2]").arg(key, steps[0]);
            continue;
        }
        const MenuNode *item = Walk(MenuLayout(MenuResource::Menu128), steps);
        if (!item)
            item = Walk(MenuLayout(MenuResource::Menu163), steps);
        if (!item) {
            problems << QStringLiteral("no menu path %1").arg(steps.join(QStringLiteral(" → ")));
            continue;
        }
        if (!keyRe.match(key).hasMatch())
            continue;
        const CommandDef *def = item->kind == MenuNode::Item ? FindCommand(item->id) : nullptr;
        const QString shownKey = def ? KeyShown(def->menuText) : QString();
        if (shownKey != key)
            problems << QStringLiteral("%1 shows key '%2', not (%3)")
                            .arg(steps.join(QStringLiteral(" → ")), shownKey, key);
    }
    return problems;
}

QString ReadGuide() {
    QFile f(QStringLiteral(LUMINARIS_HELP_GUIDE));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << LUMINARIS_HELP_GUIDE;
    return QString::fromUtf8(f.readAll());
}

TEST(HelpGuideTest, EveryNameKeyAndMenuPathIsTheProgramsOwn) {
    const QString guide = ReadGuide();
    ASSERT_FALSE(guide.isEmpty());
    const QStringList problems = GuideProblems(guide);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    // It does describe the main road: the menu paths to these commands.
    for (const char *needed : {"[画像ファイルを開く] (F4)", "[スキャナから画像を取り込む] (F5)",
                               "[フィールドの自動作成] (F6)", "[文字入力] (Ctrl+I)", "[上書き保存] (Ctrl+S)",
                               "[印刷] (Ctrl+P)", "[用紙全体の位置補正]", "[ﾃｽﾄ印刷]", "[インポート]",
                               "[表示] → [画像回転]", "[自動アップデート]"})
        EXPECT_TRUE(VisibleText(guide).contains(QString::fromUtf8(needed))) << needed;
}

TEST(HelpGuideTest, CheckerCatchesWhatAGuideGetsWrong) {
    const struct {
        const char *html;
        bool ok;
    } cases[] = {
        {"<p>[ファイル] → [新規作成] → [画像ファイルを開く] (<kbd>F4</kbd>)</p>", true},
        {"<p>[レコード] → [移動] → [次へ] (Ctrl+PageDown) と [ﾃｽﾄ印刷]</p>", true},
        {"<p><code>[Update]</code> の項目</p>", true},
        {"<p>[ファイル] → [開く] (F4)</p>", false},         // the key of another command
        {"<p>[画像] → [回転]</p>", false},                  // no such menu
        {"<p>[表示] → [回転]</p>", false},                  // the popup is 画像回転
        {"<p>[アップデートの確認]</p>", false},             // not the command's name
        {"<p>[テスト印刷]</p>", false},                     // the button says ﾃｽﾄ印刷
        {"<p>[開く] (F4)</p>", false},                      // a key needs its menu path
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(GuideProblems(QString::fromUtf8(c.html)).isEmpty(), c.ok)
            << GuideProblems(QString::fromUtf8(c.html)).join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
