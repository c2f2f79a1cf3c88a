/*
 * Describes the commands of the program as constant data: one table with the texts, keys, toolbar,
 * handler and state rule of each command, two menu trees, and a button list for each toolbar.
 * Menus and toolbars refer to commands by id alone, and FindCommand leads from an id to its row.
 * The functions at the end hand out views and pointers into these constants, so callers own
 * nothing and the results stay valid as long as the program runs. The table must stay sorted by
 * id, since the lookup is a binary search.
 */
#include "shell/frame/command_table.h"

#include <algorithm>

namespace {

using enum Toolbar;
using R = RunBy;
using S = StateKind;
using V = ViewStateRule;

// Rows whose state rule is not the view's carry NotBusy as a placeholder.
constexpr V kNoRule = V::NotBusy;

// The array counts its own rows, which is why each one spells out CommandDef. Menu text and key
// string are separate: the text after the tab is for the reader, the string after it names the
// keys, with a semicolon between alternatives, as in "Ctrl+C;Ctrl+Ins". A new key therefore has to
// be entered in both. The toolbar column has to agree with the button arrays further down, and the
// handler column with kFrameSingleEntries, whose ids are all Frame or FrameThenDispatcher rows
// here. Read the state kind before the rule, because kNoRule has the same value as a real NotBusy.
constexpr std::array kCommands{
    CommandDef{ID_FILE_SCAN, "ID_FILE_SCAN", "スキャナから画像を取り込む(&C)\tF5", "F5", true, None, R::Frame,
               S::View, V::NotBusy, "新規画像をスキャナから読み込みます\nスキャナ入力"},
    CommandDef{ID_FILE_SAVE_IMAGE, "ID_FILE_SAVE_IMAGE", "画像の保存(&M)", "", false, None, R::Dispatcher,
               S::View, V::NeedImage, "画像のみを保存します\n画像の保存"},
    CommandDef{ID_FILE_OPEN_DOCUMENT, "ID_FILE_OPEN_DOCUMENT", "開く(&O)\tCtrl+O", "Ctrl+O", false, Main,
               R::Dispatcher, S::View, V::NotBusy, "ルミナリス形式ファイルを開きます\n開く"},
    CommandDef{ID_FILE_SAVE_DOCUMENT, "ID_FILE_SAVE_DOCUMENT", "上書き保存(&S)\tCtrl+S", "Ctrl+S", false,
               Main, R::Dispatcher, S::View, V::FileSave, "ルミナリス形式で上書き保存します\n上書き保存"},
    CommandDef{ID_FILE_OPEN_TEMPLATE, "ID_FILE_OPEN_TEMPLATE", "テンプレートを開く(&T)", "", false, None,
               R::Dispatcher, S::View, V::NeedImage, "テンプレートファイルを開きます\nﾃﾝﾌﾟﾚｰﾄを開く"},
    CommandDef{ID_FILE_SAVE_TEMPLATE, "ID_FILE_SAVE_TEMPLATE", "テンプレートを保存(&E)", "", false, None,
               R::Dispatcher, S::View, V::NeedFields,
               "フィールド情報のみをテンプレートとして保存します\nﾃﾝﾌﾟﾚｰﾄ保存"},
    CommandDef{ID_FILE_IMPORT, "ID_FILE_IMPORT", "インポート(&I)...", "", false, None, R::Dispatcher, S::View,
               V::Import, "テキストファイルを読み込みます\nｲﾝﾎﾟｰﾄ"},
    CommandDef{ID_FILE_EXPORT, "ID_FILE_EXPORT", "", "", false, None, R::Dispatcher, S::View, V::Import,
               "CSVﾌｧｲﾙに出力\nｴｸｽﾎﾟｰﾄ"},
    CommandDef{ID_PAPER_OFFSET, "ID_PAPER_OFFSET", "用紙全体の位置補正(&J)...", "", false, None, R::Frame,
               S::View, V::NeedImage, "用紙全体の印字位置を補正します\n用紙位置補正"},
    CommandDef{ID_SELECT_ALL, "ID_SELECT_ALL", "すべて選択(&A)\tCtrl+A", "Ctrl+A", false, None, R::Frame,
               S::Frame, kNoRule, "フィールドや文字列を全て選択します\nすべて選択"},
    CommandDef{ID_EDIT_COPY_ATTR, "ID_EDIT_COPY_ATTR", "属性設定のコピー(&B)", "", false, None, R::Dispatcher,
               S::View, V::CopyAttr, "フィールドの属性設定をコピーします\n属性設定ｺﾋﾟｰ"},
    CommandDef{ID_EDIT_PASTE_ATTR, "ID_EDIT_PASTE_ATTR", "属性設定の貼り付け(&S)", "", false, None,
               R::Dispatcher, S::View, V::PasteAttr, "フィールドの属性設定を貼り付けます\n属性設定貼り付け"},
    CommandDef{ID_MODE_INPUT, "ID_MODE_INPUT", "文字入力(&I)\tCtrl+I", "Ctrl+I", false, Main, R::Dispatcher,
               S::View, V::TextInput, "フィールドに文字を入力します\n文字入力モード"},
    CommandDef{ID_MODE_FIELD, "ID_MODE_FIELD", "フィールドの作成(&A)\tCtrl+M", "Ctrl+M", false, Main,
               R::Dispatcher, S::View, V::FieldCreate,
               "フィールドを作成や属性設定を行います\nフィールド作成モード"},
    CommandDef{ID_MODE_FIELD_ORDER, "ID_MODE_FIELD_ORDER", "フィールド順序の変更(&T)", "", false, None,
               R::Dispatcher, S::View, V::FieldOrder,
               "フィールドに文字入力する順序を指定します\nﾌｨｰﾙﾄﾞ順序の変更"},
    CommandDef{ID_FIELD_TEXT_INSET, "ID_FIELD_TEXT_INSET", "フィールド文字の自動調整(&J)", "", false, None,
               R::Frame, S::Frame, kNoRule,
               "フィールド枠より少し小さい領域に指定文字を表示します\nフィールド文字の自動調整"},
    CommandDef{ID_FIELD_AUTOCREATE, "ID_FIELD_AUTOCREATE", "フィールドの自動作成(&A)\tF6", "F6", false, None,
               R::Dispatcher, S::View, V::ImageEdit, "フィールドを自動で作成します\nフィールド自動生成"},
    CommandDef{ID_FIELD_ENLARGE, "ID_FIELD_ENLARGE", "拡大(&E)\tCtrl+↑", "Ctrl+Up", false, Field,
               R::Dispatcher, S::View, V::FieldGrow, "フィールドサイズを拡大します\nフィールド拡大"},
    CommandDef{ID_FIELD_SHRINK, "ID_FIELD_SHRINK", "縮小(&R)\tCtrl+↓", "Ctrl+Down", false, Field,
               R::Dispatcher, S::View, V::FieldShrink, "フィールドサイズを縮小します\nフィールド縮小"},
    CommandDef{ID_FIELD_ALIGN_TOP, "ID_FIELD_ALIGN_TOP", "上端に合わせる(&T)", "", false, Field,
               R::Dispatcher, S::View, V::FieldAlign, "フィールドを上端に合わせて整列します\n上端に合わせる"},
    CommandDef{ID_FIELD_ALIGN_BOTTOM, "ID_FIELD_ALIGN_BOTTOM", "下端に合わせる(&B)", "", false, Field,
               R::Dispatcher, S::View, V::FieldAlign, "フィールドを下端に合わせて整列します\n下端に合わせる"},
    CommandDef{ID_FIELD_ALIGN_RIGHT, "ID_FIELD_ALIGN_RIGHT", "右端に合わせる(&G)", "", false, Field,
               R::Dispatcher, S::View, V::FieldAlign, "フィールドを右端に合わせて整列します\n右端に合わせる"},
    CommandDef{ID_FIELD_ALIGN_LEFT, "ID_FIELD_ALIGN_LEFT", "左端に合わせる(&F)", "", false, Field,
               R::Dispatcher, S::View, V::FieldAlign, "フィールドを左端に合わせて整列します\n左端に合わせる"},
    CommandDef{ID_FIELD_SAME_HEIGHT, "ID_FIELD_SAME_HEIGHT", "高さを合わせる(&H)", "", false, Field,
               R::Dispatcher, S::View, V::FieldAlign, "フィールドの高さを合わせて整列します\n高さを合わせる"},
    CommandDef{ID_FIELD_SAME_WIDTH, "ID_FIELD_SAME_WIDTH", "幅を合わせる(&W)", "", false, Field,
               R::Dispatcher, S::View, V::FieldAlign, "フィールド幅を合わせて整列します\n幅を合わせる"},
    CommandDef{ID_FONT_GROW, "ID_FONT_GROW", "フォントの拡大(&P)\tCtrl+←", "Ctrl+Left", false, Format,
               R::Dispatcher, S::View, V::FieldFont, "フォントを拡大します\nフォントの拡大"},
    CommandDef{ID_FONT_SHRINK, "ID_FONT_SHRINK", "フォントの縮小(&D)\tCtrl+→", "Ctrl+Right", false, Format,
               R::Dispatcher, S::View, V::FieldFont, "フォントを縮小します\nフォントの縮小"},
    CommandDef{ID_FONT_AUTOFIT, "ID_FONT_AUTOFIT", "フォントの自動調整(&U)", "", false, Format, R::Dispatcher,
               S::View, V::FieldFont,
               "フォントサイズをフィールドにあわせて自動調整します\nフォントの自動サイズ調整"},
    CommandDef{ID_FIELD_MERGE, "ID_FIELD_MERGE", "フィールドの結合(&J)", "", false, None, R::Dispatcher,
               S::View, V::FieldMerge, "選択範囲のフィールド同士を結合します\nﾌｨｰﾙﾄﾞ結合"},
    CommandDef{ID_FIELD_CLEAR_TEXT, "ID_FIELD_CLEAR_TEXT", "文字列をすべてクリア(&C)", "", false, None,
               R::Dispatcher, S::View, V::FieldFont, "選択範囲の文字列をクリアします\n文字列ｸﾘｱ"},
    CommandDef{ID_FIELD_FIX_ERRORS, "ID_FIELD_FIX_ERRORS", "エラーフィールドの自動修正(&O)", "", false, Field,
               R::Dispatcher, S::View, V::NeedFields, "エラーのフィールドを自動で修正します\nｴﾗｰ自動修正"},
    CommandDef{ID_RECORD_NEW, "ID_RECORD_NEW", "新規レコード(&N)\tCtrl+N", "Ctrl+N", false, Record,
               R::Dispatcher, S::View, V::RecordNew, "新規にレコードを作成します\n新規レコード"},
    CommandDef{ID_RECORD_DUPLICATE, "ID_RECORD_DUPLICATE", "レコード複製(&D)\tCtrl+D", "Ctrl+D", false,
               Record, R::Dispatcher, S::View, V::RecordNew,
               "現在レコードを複製して追加します\nレコード複製"},
    CommandDef{ID_RECORD_DELETE, "ID_RECORD_DELETE", "レコード削除(&E)\tCtrl+E", "Ctrl+E", false, Record,
               R::Dispatcher, S::View, V::NeedFields, "現在レコードを削除します\nレコードﾞ削除"},
    CommandDef{ID_RECORD_FIRST, "ID_RECORD_FIRST", "最初へ(&F)", "", false, Record, R::Dispatcher, S::View,
               V::RecordPrev, "最初のレコードへ移動します\n最初のレコード"},
    CommandDef{ID_RECORD_PREV, "ID_RECORD_PREV", "前へ(&P)\tCtrl+PageUp", "Ctrl+PgUp", false, Record,
               R::Dispatcher, S::View, V::RecordPrev, "前のレコードへ移動します\n前のレコード"},
    CommandDef{ID_RECORD_NEXT, "ID_RECORD_NEXT", "次へ(&X)\tCtrl+PageDown", "Ctrl+PgDown", false, Record,
               R::Dispatcher, S::View, V::RecordNext, "次のレコードへ移動します\n次のレコード"},
    CommandDef{ID_RECORD_LAST, "ID_RECORD_LAST", "最後へ(&L)", "", false, Record, R::Dispatcher, S::View,
               V::RecordNext, "最後のレコードへ移動します\n最後のレコード"},
    CommandDef{ID_VIEW_TRANSPARENT, "ID_VIEW_TRANSPARENT", "フィールドの透過表示(&T)", "", false, None,
               R::Frame, S::Frame, kNoRule, "フィールドを透過表示します"},
    CommandDef{ID_VIEW_FIELD_ORDER, "ID_VIEW_FIELD_ORDER", "フィールド順序の表示(&O)", "", false, None,
               R::Frame, S::Frame, kNoRule, "フィールド番号を表示します\nﾌｨｰﾙﾄﾞ順序表示"},
    CommandDef{ID_IMAGE_ROTATE_RIGHT, "ID_IMAGE_ROTATE_RIGHT", "右90度(&G)", "", false, None, R::Dispatcher,
               S::View, V::ImageEdit, "画像を右90度回転します\n右90度回転"},
    CommandDef{ID_IMAGE_ROTATE_LEFT, "ID_IMAGE_ROTATE_LEFT", "左90度(&L)", "", false, None, R::Dispatcher,
               S::View, V::ImageEdit, "画像を左90度回転します\n左90度回転"},
    CommandDef{ID_IMAGE_ROTATE_180, "ID_IMAGE_ROTATE_180", "180度(&U)", "", false, None, R::Dispatcher,
               S::View, V::ImageEdit, "画像を180度回転します\n180度回転"},
    CommandDef{ID_IMAGE_DESKEW_AUTO, "ID_IMAGE_DESKEW_AUTO", "自動補正(&A)", "", false, None, R::Dispatcher,
               S::View, V::ImageEdit, "画像の傾きを自動で補正します\n傾き自動補正"},
    CommandDef{ID_IMAGE_DESKEW_MANUAL, "ID_IMAGE_DESKEW_MANUAL", "手動補正...(&M)", "", false, None, R::Frame,
               S::View, V::ImageEdit, "画像の傾きを手動で補正します\n傾き手動補正"},
    CommandDef{ID_VIEW_OPERATION_BAR, "ID_VIEW_OPERATION_BAR", "操作(&P)", "", false, None, R::Frame,
               S::Frame, kNoRule, "操ツールバーを表示/非表示します\n操作ﾂｰﾙﾊﾞｰの表示/非表示"},
    CommandDef{ID_VIEW_FIELD_BAR, "ID_VIEW_FIELD_BAR", "フィールド(&F)", "", false, None, R::Frame, S::Frame,
               kNoRule, "フィールドツールバーを表示/非表示します\nﾌｨｰﾙﾄﾞﾂｰﾙﾊﾞｰの表示/非表示"},
    CommandDef{ID_VIEW_IMAGE_BAR, "ID_VIEW_IMAGE_BAR", "画像編集(&C)", "", false, None, R::Frame, S::Frame,
               kNoRule, "画像編集ツールバーを表示/非表示します\n画像編集ﾂｰﾙﾊﾞｰの表示/非表示"},
    CommandDef{ID_VIEW_RECORD_BAR, "ID_VIEW_RECORD_BAR", "レコード(&D)", "", false, None, R::Frame, S::Frame,
               kNoRule, "レコードツールバーを表示/非表示します\nﾚｺｰﾄﾞﾂｰﾙﾊﾞｰの表示/非表示"},
    CommandDef{ID_VIEW_FORMAT_BAR, "ID_VIEW_FORMAT_BAR", "書式設定(&K)", "", false, None, R::Frame, S::Frame,
               kNoRule, "書式設定ツールバーを表示/非表示します\n書式設定ﾂｰﾙﾊﾞｰの表示/非表示"},
    CommandDef{ID_VIEW_ATTR_PANEL, "ID_VIEW_ATTR_PANEL", "属性設定の表示(&Z)", "", false, None, R::Dispatcher,
               S::View, V::AttrPanel, "属性設定を表示/非表示します\n属性設定の表示"},
    CommandDef{ID_VIEW_PRINTABLE_AREA, "ID_VIEW_PRINTABLE_AREA", "印刷可能領域の表示(&N)", "", false, None,
               R::Dispatcher, S::FrameCheckView, V::NeedImage,
               "印刷可能領域を表示/非表示します\n印刷可能領域の表示"},
    CommandDef{ID_SETTINGS, "ID_SETTINGS", "環境設定(&E)...", "", false, None, R::Frame, S::Frame, kNoRule,
               "ルミナリスの初期値を設定します\n環境設定"},
    CommandDef{ID_SCANNER_SETUP, "ID_SCANNER_SETUP", "スキャナ設定(&S)...", "", false, None, R::Frame,
               S::Frame, kNoRule, "スキャナを設定します\nｽｷｬﾅ設定"},
    CommandDef{ID_HELP_TOPICS, "ID_HELP_TOPICS", "ヘルプ(&H)...", "", false, None, R::Frame, S::None, kNoRule,
               "オンラインヘルプを表示します\nﾍﾙﾌﾟ"},
    CommandDef{ID_VIEW_ZOOM_IN, "ID_VIEW_ZOOM_IN", "拡大(&E)\tAlt+＋", "Alt++", false, None, R::Dispatcher,
               S::View, V::ZoomTool, "画像を拡大して表示します\n画像拡大"},
    CommandDef{ID_VIEW_ZOOM_OUT, "ID_VIEW_ZOOM_OUT", "縮小(&R)\tAlt+－", "Alt+-", false, None, R::Dispatcher,
               S::View, V::ZoomTool, "画像を縮小して表示します\n画像縮小"},
    CommandDef{ID_VIEW_FIT_WINDOW2, "ID_VIEW_FIT_WINDOW2", "", "", false, None, R::ViewMap, S::None, kNoRule,
               ""},
    CommandDef{ID_CANVAS_FIELD_EDIT, "ID_CANVAS_FIELD_EDIT", "", "", false, None, R::Nothing, S::None,
               kNoRule, ""},
    CommandDef{ID_VIEW_SAMPLE_TEXT, "ID_VIEW_SAMPLE_TEXT", "", "", false, None, R::ViewMap, S::None, kNoRule,
               ""},
    CommandDef{ID_FIELD_SPLIT, "ID_FIELD_SPLIT", "フィールドの分割(&S)", "", false, None,
               R::FrameThenDispatcher, S::View, V::FieldSplit,
               "１つのフィールドを複数のフィールドに分割します\nﾌｨｰﾙﾄﾞ分割"},
    CommandDef{ID_CHECK_TOGGLE, "ID_CHECK_TOGGLE", "", "", false, None, R::ViewMap, S::View, V::CheckToggle,
               ""},
    CommandDef{ID_TOOL_ZOOM, "ID_TOOL_ZOOM", "", "", false, Image, R::Dispatcher, S::View, V::ZoomTool,
               "画像を拡大・縮小します\n拡大/縮小"},
    CommandDef{ID_TOOL_SCROLL, "ID_TOOL_SCROLL", "", "", false, Image, R::Dispatcher, S::View, V::ScrollTool,
               "画像をスクロールします\n移動"},
    CommandDef{32844, "", "", "", false, None, R::Dispatcher, S::None, kNoRule,
               "画像をウインドウサイズに合わせて表示します\n全面表示"},
    CommandDef{ID_IMAGE_ROTATE_MENU, "ID_IMAGE_ROTATE_MENU", "", "", false, None, R::Frame, S::View,
               V::ImageEdit, "画像を回転・傾き補正します\n回転"},
    CommandDef{ID_IMAGE_ERASE, "ID_IMAGE_ERASE", "画像の消去(&D)", "", false, Image, R::Dispatcher, S::View,
               V::ImageEdit, "範囲選択した画像を消去します\n画像の消去"},
    CommandDef{ID_IMAGE_DENOISE, "ID_IMAGE_DENOISE", "ノイズ除去(&N)", "", false, Image, R::Dispatcher, S::View,
               V::ImageEdit, "画像のノイズを自動で除去します\nノイズ除去"},
    CommandDef{ID_UNDO_BUTTON, "ID_UNDO_BUTTON", "", "", false, Image, R::Frame, S::Frame, kNoRule,
               "直前の作業を取り消します\n取り消し"},
    CommandDef{ID_VIEW_SCALE, "ID_VIEW_SCALE", "", "", false, None, R::Dispatcher, S::None, kNoRule,
               "画像を縮尺指定\n縮尺"},
    CommandDef{ID_VIEW_FIT_WINDOW, "ID_VIEW_FIT_WINDOW", "", "", false, Image, R::Dispatcher, S::View,
               V::FitWindow, "画像をウインドウサイズに合わせて表示します\n全面表示"},
    CommandDef{ID_NEW_FROM_SCANNER, "ID_NEW_FROM_SCANNER", "ｽｷｬﾅから画像を取り込む", "", false, None,
               R::Frame, S::Frame, kNoRule, "新規画像をスキャナから読み込みます\nスキャナ入力"},
    CommandDef{ID_NEW_FROM_FILE, "ID_NEW_FROM_FILE", "画像ﾌｧｲﾙを開く", "", false, None, R::Frame, S::Frame,
               kNoRule, "新規画像を画像ファイルから読み込みます\n画像ファイル入力"},
    CommandDef{ID_FORMAT_FONTNAME, "ID_FORMAT_FONTNAME", "フォント選択", "", false, Format, R::Frame, S::View,
               V::FieldFont, "フォントの種類を表示・変更します\nフォント"},
    CommandDef{ID_FORMAT_FONTSIZE, "ID_FORMAT_FONTSIZE", "フォントサイズ選択", "", false, Format, R::Frame,
               S::View, V::FieldFont, "フォントサイズを表示・変更します\nフォントサイズ"},
    CommandDef{ID_FORMAT_BOLD, "ID_FORMAT_BOLD", "太字", "", false, Format, R::Dispatcher, S::View,
               V::FontStyle, "フォントを太字にします\n太字"},
    CommandDef{ID_FORMAT_ITALIC, "ID_FORMAT_ITALIC", "斜体", "", false, Format, R::Dispatcher, S::View,
               V::FontStyle, "フォントを斜体にします\n斜体"},
    CommandDef{ID_FORMAT_COLOR, "ID_FORMAT_COLOR", "文字色", "", false, Format, R::Frame, S::View,
               V::FieldFont, "フォントの文字色を変更します\n文字色"},
    CommandDef{ID_FORMAT_FONT_GROW, "ID_FORMAT_FONT_GROW", "フォント拡大", "", false, None, R::Dispatcher,
               S::View, V::FieldFont, "フォントを拡大します\nフォントの拡大"},
    CommandDef{ID_FORMAT_FONT_SHRINK, "ID_FORMAT_FONT_SHRINK", "フォント縮小", "", false, None, R::Dispatcher,
               S::View, V::FieldFont, "フォントを縮小します\nフォントの縮小"},
    CommandDef{ID_FORMAT_FONT_AUTOFIT, "ID_FORMAT_FONT_AUTOFIT", "フォント自動調整", "", false, None,
               R::Dispatcher, S::View, V::FieldFont,
               "フォントサイズをフィールドにあわせて自動調整します\nフォントの自動サイズ調整"},
    CommandDef{ID_COLOR_BLACK, "ID_COLOR_BLACK", "黒", "", false, None, R::Dispatcher, S::None, kNoRule,
               "黒"},
    CommandDef{ID_COLOR_BROWN, "ID_COLOR_BROWN", "茶色", "", false, None, R::Dispatcher, S::None, kNoRule,
               "茶色"},
    CommandDef{ID_COLOR_GREEN, "ID_COLOR_GREEN", "緑", "", false, None, R::Dispatcher, S::None, kNoRule,
               "緑"},
    CommandDef{ID_COLOR_OLIVE, "ID_COLOR_OLIVE", "オリーブ", "", false, None, R::Dispatcher, S::None, kNoRule,
               "オリーブ"},
    CommandDef{ID_COLOR_NAVY, "ID_COLOR_NAVY", "紺", "", false, None, R::Dispatcher, S::None, kNoRule, "紺"},
    CommandDef{ID_COLOR_PURPLE, "ID_COLOR_PURPLE", "紫", "", false, None, R::Dispatcher, S::None, kNoRule,
               "紫"},
    CommandDef{ID_COLOR_TEAL, "ID_COLOR_TEAL", "青緑", "", false, None, R::Dispatcher, S::None, kNoRule,
               "青緑"},
    CommandDef{ID_COLOR_GRAY, "ID_COLOR_GRAY", "灰色", "", false, None, R::Dispatcher, S::None, kNoRule,
               "灰色"},
    CommandDef{ID_COLOR_SILVER, "ID_COLOR_SILVER", "銀色", "", false, None, R::Dispatcher, S::None, kNoRule,
               "銀色"},
    CommandDef{ID_COLOR_RED, "ID_COLOR_RED", "赤", "", false, None, R::Dispatcher, S::None, kNoRule, "赤"},
    CommandDef{ID_COLOR_LIME, "ID_COLOR_LIME", "黄緑", "", false, None, R::Dispatcher, S::None, kNoRule,
               "黄緑"},
    CommandDef{ID_COLOR_YELLOW, "ID_COLOR_YELLOW", "黄", "", false, None, R::Dispatcher, S::None, kNoRule,
               "黄"},
    CommandDef{ID_COLOR_BLUE, "ID_COLOR_BLUE", "青", "", false, None, R::Dispatcher, S::None, kNoRule, "青"},
    CommandDef{ID_COLOR_FUCHSIA, "ID_COLOR_FUCHSIA", "赤紫", "", false, None, R::Dispatcher, S::None, kNoRule,
               "赤紫"},
    CommandDef{ID_COLOR_AQUA, "ID_COLOR_AQUA", "水色", "", false, None, R::Dispatcher, S::None, kNoRule,
               "水色"},
    CommandDef{ID_COLOR_WHITE, "ID_COLOR_WHITE", "白", "", false, None, R::Dispatcher, S::None, kNoRule,
               "白"},
    CommandDef{ID_COLOR_OTHER, "ID_COLOR_OTHER", "その他", "", false, None, R::Nothing, S::None, kNoRule,
               "その他"},
    CommandDef{ID_RECORD_DELETE_ALL, "ID_RECORD_DELETE_ALL", "全レコードの削除(&R)", "", false, None,
               R::Dispatcher, S::View, V::NeedFields, "全てのレコードを削除します\n全ﾚｺｰﾄﾞ削除"},
    CommandDef{ID_FILE_SAVE_DOCUMENT_AS, "ID_FILE_SAVE_DOCUMENT_AS", "名前を付けて保存(&A)", "", false, None,
               R::Dispatcher, S::View, V::NeedFields,
               "ルミナリス形式で名前を付けて保存します\n名前をつけて保存"},
    CommandDef{ID_PRINT_TEXT_ONLY, "ID_PRINT_TEXT_ONLY", "文字データのみ印刷する(&D)", "", false, None,
               R::Frame, S::Frame, kNoRule, "文字データのみを印刷します\n文字ﾃﾞｰﾀのみ印刷"},
    CommandDef{ID_PRINT_WITH_IMAGE, "ID_PRINT_WITH_IMAGE", "画像も同時に印刷する(&G)", "", false, None,
               R::Frame, S::Frame, kNoRule, "文字データと画像をあわせて印刷します\n画像も印刷"},
    CommandDef{ID_VIEW_BUTTON_TEXT, "ID_VIEW_BUTTON_TEXT", "操作ボタンの文字列(&X)", "", false, None,
               R::Frame, S::Frame, kNoRule,
               "ツールバーのボタン文字列を表示/非表示します\n操作ﾎﾞﾀﾝの文字列の表示/非表示"},
    CommandDef{ID_PRINT_SCALE, "ID_PRINT_SCALE", "印刷時の縮尺調整(&C)...", "", false, None, R::Frame,
               S::None, kNoRule, "印刷時の縮尺を微調整\n印刷縮尺調整"},
    CommandDef{ID_FIELD_RESET_NAMES, "ID_FIELD_RESET_NAMES", "全フィールド名称のリセット(&H)", "", false,
               None, R::FrameThenDispatcher, S::View, V::FieldOrder,
               "全ﾌｨｰﾙﾄﾞの名称をフィールド番号にあわせてリセットします"},
    CommandDef{ID_FILE_PRINT_TEST, "ID_FILE_PRINT_TEST", "", "", false, None, R::FrameThenDispatcher, S::View,
               V::NeedImage, "ﾌﾟﾘﾝﾀ/印刷設定の変更\nﾌﾟﾘﾝﾀの設定"},
    CommandDef{ID_AUTO_UPDATE, "ID_AUTO_UPDATE", "自動アップデート(&U)", "", false, None, R::Frame, S::Frame,
               kNoRule, "ルミナリスのｱｯﾌﾟﾃﾞｰﾄ\nルミナリスのｱｯﾌﾟﾃﾞｰﾄ"},
    CommandDef{ID_FILE_NEW, "ID_FILE_NEW", "", "", false, None, R::Dispatcher, S::View, V::NotBusy,
               "新規にﾌｧｲﾙを作成\n新規ﾌｧｲﾙ"},
    CommandDef{ID_FILE_OPEN, "ID_FILE_OPEN", "画像ファイルを開く(&F)\tF4", "F4", true, None, R::Dispatcher,
               S::View, V::NotBusy, "新規画像を画像ファイルから読み込みます\n画像ファイル入力"},
    CommandDef{ID_FILE_PRINT_SETUP, "ID_FILE_PRINT_SETUP", "プリンタの設定(&U)...", "", false, None, R::Frame,
               S::View, V::NeedImage, "プリンタの選択、用紙サイズを設定します\nﾌﾟﾘﾝﾀの設定"},
    CommandDef{ID_FILE_PRINT, "ID_FILE_PRINT", "印刷(&P)...\tCtrl+P", "Ctrl+P", false, Main, R::Dispatcher,
               S::View, V::NeedImage, "フィールドデータを印刷します\n印刷"},
    CommandDef{ID_FILE_PRINT_DIRECT, "ID_FILE_PRINT_DIRECT", "", "", false, None, R::Dispatcher, S::View,
               V::NeedImage, ""},
    CommandDef{ID_FILE_PRINT_PREVIEW, "ID_FILE_PRINT_PREVIEW", "印刷プレビュー(&V)", "", false, Main,
               R::Dispatcher, S::View, V::NeedImage, "印刷状態をプレビュー画面で確認します\n印刷プレビュー"},
    CommandDef{ID_EDIT_CLEAR, "ID_EDIT_CLEAR", "削除(&D)\tDel", "", false, None, R::Frame, S::Frame, kNoRule,
               "選択範囲を削除します\n消去"},
    CommandDef{ID_EDIT_COPY, "ID_EDIT_COPY", "コピー(&C)\tCtrl+C", "Ctrl+C;Ctrl+Ins", false, None, R::Frame,
               S::Frame, kNoRule, "選択範囲をクリップボードへコピーします\nｺﾋﾟ-"},
    CommandDef{ID_EDIT_CUT, "ID_EDIT_CUT", "切り取り(&T)\tCtrl+X", "Ctrl+X", false, None, R::Frame, S::Frame,
               kNoRule, "選択範囲を切り取ってクリップボードへコピーします\n切り取り"},
    CommandDef{ID_EDIT_FIND, "ID_EDIT_FIND", "検索(&F)...\tCtrl+F", "Ctrl+F", false, None, R::Frame, S::View,
               V::NeedFields, "フィールドの文字列を検索します\n検索"},
    CommandDef{ID_EDIT_PASTE, "ID_EDIT_PASTE", "貼り付け(&P)\tCtrl+V", "Ctrl+V;Shift+Ins", false, None,
               R::Frame, S::Frame, kNoRule, "クリップボードのデータを貼り付けます\n貼り付け"},
    CommandDef{ID_EDIT_REPLACE, "ID_EDIT_REPLACE", "置換(&R)...\tCtrl+H", "Ctrl+H", false, None, R::Frame,
               S::View, V::NeedFields, "フィールドの文字列を置換します\n置換"},
    CommandDef{ID_EDIT_UNDO, "ID_EDIT_UNDO", "元に戻す(&U)\tCtrl+Z", "Alt+Backspace;Ctrl+Z", false, None,
               R::Frame, S::Frame, kNoRule, "直前の作業を取り消します\n元に戻す"},
    CommandDef{ID_APP_ABOUT, "ID_APP_ABOUT", "バージョン情報 (&A)...", "", false, None, R::Application,
               S::View, V::NotBusy, "バージョン情報を表示します\nﾊﾞｰｼﾞｮﾝ情報"},
    CommandDef{ID_APP_EXIT, "ID_APP_EXIT", "ルミナリスの終了(&X)", "", false, None, R::ViewMap, S::View,
               V::NotBusy, "ルミナリスを終了します\n終了"},
    CommandDef{ID_VIEW_STATUS_BAR, "ID_VIEW_STATUS_BAR", "ステータスバー(&S)", "", false, None, R::Framework,
               S::Framework, kNoRule, "ステータスバーを表示/非表示します\nｽﾃｰﾀｽ ﾊﾞｰの表示/非表示"},
};

// FindCommand depends on this order, so a row put in the wrong place stops the build instead of
// making lookups miss. Equal ids pass the check, and FindCommand would then return the first of
// them, so a new row needs an id of its own. The colour rows also follow the order of
// kNamedColors, whose entry i belongs to ID_COLOR_BLACK + i: entry 9 is red and meets
// ID_COLOR_RED.
static_assert(std::is_sorted(kCommands.begin(), kCommands.end(),
                             [](const CommandDef &a, const CommandDef &b) { return a.id < b.id; }));

using N = MenuNode;
// A menu entry carries just the id. Its text stays empty here because the wording and the key hint
// stand in the command's row of kCommands, so a changed text reaches both menus at once.
constexpr N Item(unsigned id) {
    return {N::Item, id, {}, {}};
}
// A separator has neither text nor children, and its id 0 stands for no command.
constexpr N Sep() {
    return {N::Separator, 0, {}, {}};
}
// The node keeps a span, not a copy, so the children must be an array with static storage that is
// defined earlier. That is why this part is built from the leaves up, with the two menu bars after
// their popups. A popup has no command row, so its title is given here. The letter after & should
// stay unique among the entries of one list.
constexpr N Popup(std::string_view text, std::span<const N> children) {
    return {N::Popup, 0, text, children};
}

// Shared submenus.
constexpr std::array kAlign{Item(ID_FIELD_ALIGN_TOP),   Item(ID_FIELD_ALIGN_BOTTOM),
                            Item(ID_FIELD_ALIGN_RIGHT), Item(ID_FIELD_ALIGN_LEFT),
                            Item(ID_FIELD_SAME_HEIGHT), Item(ID_FIELD_SAME_WIDTH)};
// First and previous share the rule RecordPrev, next and last share RecordNext, so the two
// commands of a pair depend on the same condition.
constexpr std::array kMove{Item(ID_RECORD_FIRST), Item(ID_RECORD_PREV), Item(ID_RECORD_NEXT),
                           Item(ID_RECORD_LAST)};
// These rows show why keys are not taken from the menu text: it prints a full-width plus or minus
// sign, while the key strings "Alt++" and "Alt+-" use the plain ones.
constexpr std::array kZoom{Item(ID_VIEW_ZOOM_IN), Item(ID_VIEW_ZOOM_OUT)};
// The status bar toggle is not in this list. It stands beside this popup in the view menus, and
// its row names Framework as handler where the toggles here name Frame.
constexpr std::array kBars{Item(ID_VIEW_OPERATION_BAR), Item(ID_VIEW_FIELD_BAR),  Item(ID_VIEW_IMAGE_BAR),
                           Item(ID_VIEW_RECORD_BAR),    Item(ID_VIEW_FORMAT_BAR), Sep(),
                           Item(ID_VIEW_BUTTON_TEXT)};
// ID_FILE_OPEN opens an image file and belongs here; a document is opened by
// ID_FILE_OPEN_DOCUMENT, which stands directly in the file menus. This popup is used by menu 128
// alone.
constexpr std::array kNew{Item(ID_FILE_SCAN), Item(ID_FILE_OPEN)};
// Used by menu 128 alone. Both commands are run by the frame and take their state from it, not
// from a rule of the view.
constexpr std::array kPrintSetting{Item(ID_PRINT_TEXT_ONLY), Item(ID_PRINT_WITH_IMAGE)};
// Used by menu 128 alone. The popup holds more than rotation: skew correction comes before the
// separator, erasing and noise removal after it. All of them carry the rule ImageEdit, but
// ID_IMAGE_DESKEW_MANUAL is run by the frame and the others by the dispatcher.
constexpr std::array kRotate{Item(ID_IMAGE_ROTATE_LEFT), Item(ID_IMAGE_ROTATE_RIGHT),
                             Item(ID_IMAGE_ROTATE_180), Item(ID_IMAGE_DESKEW_AUTO),
                             Item(ID_IMAGE_DESKEW_MANUAL), Sep(),
                             Item(ID_IMAGE_ERASE),      Item(ID_IMAGE_DENOISE)};

// Both menu bars share this list, so a change here shows in each. The plain clipboard commands
// belong to the frame, while the two attribute commands go to the dispatcher and have view rules
// of their own. ID_EDIT_CLEAR prints Del in its text but has an empty key string, so the table
// itself binds no key to it.
constexpr std::array kEdit{Item(ID_EDIT_UNDO),
                           Sep(),
                           Item(ID_EDIT_CUT),
                           Item(ID_EDIT_COPY),
                           Item(ID_EDIT_PASTE),
                           Item(ID_EDIT_CLEAR),
                           Sep(),
                           Item(ID_SELECT_ALL),
                           Sep(),
                           Item(ID_EDIT_COPY_ATTR),
                           Item(ID_EDIT_PASTE_ATTR),
                           Sep(),
                           Item(ID_EDIT_FIND),
                           Item(ID_EDIT_REPLACE)};
// Shared by both menu bars. The first three commands go to the dispatcher under view rules;
// ID_FIELD_TEXT_INSET is a frame command with frame state, although it stands in the same group as
// the field order.
constexpr std::array kMode{Item(ID_MODE_INPUT),       Sep(),
                           Item(ID_MODE_FIELD),       Sep(),
                           Item(ID_MODE_FIELD_ORDER), Item(ID_FIELD_TEXT_INSET)};
// Shared by both menu bars. New and duplicate have the same rule, RecordNew, and both delete
// commands need NeedFields. Deleting all records has no key, unlike the single delete with Ctrl+E.
constexpr std::array kRecord{Item(ID_RECORD_NEW),     Item(ID_RECORD_DUPLICATE),  Sep(),
                             Item(ID_RECORD_DELETE),  Item(ID_RECORD_DELETE_ALL), Sep(),
                             Popup("移動(&G)", kMove)};

// Menu 163.
constexpr std::array kFile163{Item(ID_FILE_OPEN_DOCUMENT),
                              Sep(),
                              Item(ID_FILE_SAVE_DOCUMENT),
                              Item(ID_FILE_SAVE_DOCUMENT_AS),
                              Sep(),
                              Item(ID_FILE_IMPORT),
                              Sep(),
                              Item(ID_FILE_PRINT_PREVIEW),
                              Item(ID_FILE_PRINT_SETUP),
                              Item(ID_FILE_PRINT),
                              Item(ID_PAPER_OFFSET),
                              Sep(),
                              Item(ID_APP_EXIT)};
// The shorter field menu: creating fields automatically, merging and splitting are found in
// kField128 alone. The commands common to both are listed twice, so an addition meant for both
// menu bars has to be made in both arrays.
constexpr std::array kField163{Item(ID_FIELD_ENLARGE),
                               Item(ID_FIELD_SHRINK),
                               Sep(),
                               Popup("整列(&N)", kAlign),
                               Sep(),
                               Item(ID_FONT_GROW),
                               Item(ID_FONT_SHRINK),
                               Item(ID_FONT_AUTOFIT),
                               Sep(),
                               Item(ID_FIELD_CLEAR_TEXT),
                               Item(ID_FIELD_FIX_ERRORS),
                               Sep(),
                               Item(ID_FIELD_RESET_NAMES)};
// Differs from kView128 by the missing rotation popup. ID_VIEW_PRINTABLE_AREA is the one command
// whose state kind is FrameCheckView, and it still uses its view rule, NeedImage.
constexpr std::array kView163{Item(ID_VIEW_TRANSPARENT),
                              Item(ID_VIEW_FIELD_ORDER),
                              Sep(),
                              Popup("画像表示(&I)", kZoom),
                              Sep(),
                              Popup("ツールバー(&B)", kBars),
                              Item(ID_VIEW_STATUS_BAR),
                              Sep(),
                              Item(ID_VIEW_ATTR_PANEL),
                              Item(ID_VIEW_PRINTABLE_AREA)};
// The same as kOther128 without the scanner setup and the separator that goes with it.
constexpr std::array kOther163{Item(ID_SETTINGS), Sep(), Item(ID_AUTO_UPDATE), Sep(), Item(ID_HELP_TOPICS),
                               Item(ID_APP_ABOUT)};
// What this menu bar offers is also in menu 128, but not the other way round: scanning, image
// files, templates and image editing are missing here. The edit, mode and record popups are the
// very same arrays in both bars, while file, field, view and other have a version for each.
constexpr std::array kMenu163{Popup("ファイル(&F)", kFile163), Popup("編集(&E)", kEdit),
                              Popup("モード(&M)", kMode),      Popup("フィールド(&L)", kField163),
                              Popup("レコード(&R)", kRecord),  Popup("表示(&V)", kView163),
                              Popup("その他(&O)", kOther163)};

// Menu 128: the larger command set.
constexpr std::array kFile128{Popup("新規作成(&N)", kNew),
                              Item(ID_FILE_OPEN_DOCUMENT),
                              Sep(),
                              Item(ID_FILE_SAVE_DOCUMENT),
                              Item(ID_FILE_SAVE_DOCUMENT_AS),
                              Item(ID_FILE_SAVE_IMAGE),
                              Sep(),
                              Item(ID_FILE_OPEN_TEMPLATE),
                              Item(ID_FILE_SAVE_TEMPLATE),
                              Sep(),
                              Item(ID_FILE_IMPORT),
                              Sep(),
                              Item(ID_FILE_PRINT_PREVIEW),
                              Item(ID_FILE_PRINT_SETUP),
                              Item(ID_FILE_PRINT),
                              Popup("印刷の設定(&R)", kPrintSetting),
                              Item(ID_PAPER_OFFSET),
                              Sep(),
                              Item(ID_APP_EXIT)};
// Twelve entries compete for a mnemonic here, popup included, and the letters A, E, R, N, P, D, U,
// J, S, C, O and H are all taken once. A new command needs another letter, and a changed one must
// be checked against kField163 as well.
constexpr std::array kField128{Item(ID_FIELD_AUTOCREATE),
                               Sep(),
                               Item(ID_FIELD_ENLARGE),
                               Item(ID_FIELD_SHRINK),
                               Sep(),
                               Popup("整列(&N)", kAlign),
                               Sep(),
                               Item(ID_FONT_GROW),
                               Item(ID_FONT_SHRINK),
                               Item(ID_FONT_AUTOFIT),
                               Sep(),
                               Item(ID_FIELD_MERGE),
                               Item(ID_FIELD_SPLIT),
                               Sep(),
                               Item(ID_FIELD_CLEAR_TEXT),
                               Item(ID_FIELD_FIX_ERRORS),
                               Sep(),
                               Item(ID_FIELD_RESET_NAMES)};
// The rotation popup uses E as its letter, which is free in this list; inside the zoom popup E is
// used again without conflict, because letters count within one list.
constexpr std::array kView128{Item(ID_VIEW_TRANSPARENT),      Item(ID_VIEW_FIELD_ORDER),      Sep(),
                              Popup("画像表示(&I)", kZoom),   Popup("画像回転(&E)", kRotate), Sep(),
                              Popup("ツールバー(&B)", kBars), Item(ID_VIEW_STATUS_BAR),       Sep(),
                              Item(ID_VIEW_ATTR_PANEL),       Item(ID_VIEW_PRINTABLE_AREA)};
// The scanner setup gets a group of its own here, between the settings and the update command.
constexpr std::array kOther128{Item(ID_SETTINGS),    Sep(), Item(ID_SCANNER_SETUP), Sep(),
                               Item(ID_AUTO_UPDATE), Sep(), Item(ID_HELP_TOPICS),   Item(ID_APP_ABOUT)};
// Has the same seven titles in the same order as kMenu163, so the two bars differ inside the
// popups and not along the top. A title changed here has to be changed there too.
constexpr std::array kMenu128{Popup("ファイル(&F)", kFile128), Popup("編集(&E)", kEdit),
                              Popup("モード(&M)", kMode),      Popup("フィールド(&L)", kField128),
                              Popup("レコード(&R)", kRecord),  Popup("表示(&V)", kView128),
                              Popup("その他(&O)", kOther128)};

// Buttons from left to right, with 0 between groups; a reader must take the 0 as a gap and not
// look it up as a command. The sizes of these arrays are written out: one button too many does not
// compile, but one removed without lowering the number leaves a 0, and so a gap, at the end. The
// ids are the same as those marked Main in kCommands, and nothing checks that they stay so.
constexpr std::array<unsigned, 9> kMainButtons{ID_FILE_OPEN_DOCUMENT, 0, ID_MODE_FIELD,
                                               ID_MODE_INPUT,         0, ID_FILE_PRINT_PREVIEW,
                                               ID_FILE_PRINT,         0, ID_FILE_SAVE_DOCUMENT};
// Left comes before right here, whereas the align popup kAlign has right before left. The two
// orders are independent, so moving an entry in one does not move it in the other.
constexpr std::array<unsigned, 11> kFieldButtons{ID_FIELD_ENLARGE,
                                                 ID_FIELD_SHRINK,
                                                 0,
                                                 ID_FIELD_ALIGN_TOP,
                                                 ID_FIELD_ALIGN_BOTTOM,
                                                 ID_FIELD_ALIGN_LEFT,
                                                 ID_FIELD_ALIGN_RIGHT,
                                                 ID_FIELD_SAME_HEIGHT,
                                                 ID_FIELD_SAME_WIDTH,
                                                 0,
                                                 ID_FIELD_FIX_ERRORS};
// No gaps in this bar. ID_UNDO_BUTTON is a command of its own beside ID_EDIT_UNDO, and
// ID_VIEW_FIT_WINDOW is likewise not the same as ID_VIEW_FIT_WINDOW2, which has no toolbar.
constexpr std::array<unsigned, 6> kImageButtons{ID_TOOL_SCROLL,   ID_TOOL_ZOOM,     ID_VIEW_FIT_WINDOW,
                                                ID_IMAGE_ERASE,   ID_IMAGE_DENOISE, ID_UNDO_BUTTON};
// Three groups: moving between records, adding one, and deleting one. The zero keeps delete away
// from duplicate.
constexpr std::array<unsigned, 9> kRecordButtons{
    ID_RECORD_FIRST, ID_RECORD_PREV, ID_RECORD_NEXT, ID_RECORD_LAST, 0, ID_RECORD_NEW, ID_RECORD_DUPLICATE, 0,
    ID_RECORD_DELETE};
// The last three are the commands of the field menu, not ID_FORMAT_FONT_GROW and its two
// companions, which have the same prompts but belong to no toolbar. Font name and font size are
// the two buttons of all the bars for which CommandIconPath has no image.
constexpr std::array<unsigned, 10> kFormatButtons{ID_FORMAT_FONTNAME, ID_FORMAT_FONTSIZE, 0, ID_FORMAT_BOLD,
                                                  ID_FORMAT_ITALIC,   ID_FORMAT_COLOR,    0, ID_FONT_GROW,
                                                  ID_FONT_SHRINK,     ID_FONT_AUTOFIT};

} // namespace

// Gives the rows in ascending order of id, which is not the order of menus or toolbars.
std::span<const CommandDef> CommandTable() {
    return kCommands;
}

// Returns the row of a command, or null for an id the table does not hold, so the result has to be
// tested before use. The pointer leads into the constant table and may be kept. Rows without a
// name or menu text are found as well: 32844 has an empty name but still yields its prompt.
const CommandDef *FindCommand(unsigned id) {
    auto it = std::lower_bound(kCommands.begin(), kCommands.end(), id,
                               [](const CommandDef &d, unsigned v) { return d.id < v; });
    // The search stops at the first row whose id is not smaller than the one asked for. For an
    // unknown id that is the next higher row, or the end if there is none, so the end is tested
    // first and then the id itself.
    return it != kCommands.end() && it->id == id ? &*it : nullptr;
}

// A prompt holds the status bar text and, after a newline, the tooltip. For ID_IMAGE_ROTATE_180
// this returns "画像を180度回転します". The result is a view that stops before the newline and has no
// terminating zero there, so it must be used with its length.
std::string_view StatusTextOf(const CommandDef &def) {
    // Without a newline find returns npos, and substr then takes the whole prompt: the colour
    // rows, with a prompt such as "黒", are shown complete.
    return def.prompt.substr(0, def.prompt.find('\n'));
}

// Returns the part after the newline, "180度回転" for ID_IMAGE_ROTATE_180. ID_VIEW_TRANSPARENT has no
// newline in its prompt and so gives an empty tooltip, although its status text is not empty.
std::string_view ToolTipOf(const CommandDef &def) {
    size_t nl = def.prompt.find('\n');
    // The test for npos is needed: npos + 1 wraps round to 0, and the substr would return the
    // whole status text as the tooltip.
    return nl == std::string_view::npos ? std::string_view{} : def.prompt.substr(nl + 1);
}

// Returns the top level of a menu bar; the rest of the tree is reached through the children of
// each popup node. Those spans point to constants too, so a caller can walk the tree without
// copying it.
std::span<const MenuNode> MenuLayout(MenuResource menu) {
    if (menu == MenuResource::Menu128)
        return kMenu128;
    // Whatever is not Menu128 gets the shorter menu, so another MenuResource value would need its
    // own test above.
    return kMenu163;
}

// Returns the buttons of one toolbar in display order, with the zeros between groups still in
// place. A new toolbar needs an array and a case here, as well as its mark in the rows of
// kCommands.
std::span<const unsigned> ToolbarButtons(Toolbar bar) {
    switch (bar) {
    case Toolbar::Main:
        return kMainButtons;
    case Toolbar::Field:
        return kFieldButtons;
    case Toolbar::Image:
        return kImageButtons;
    case Toolbar::Record:
        return kRecordButtons;
    case Toolbar::Format:
        return kFormatButtons;
    // None marks a command without a button and is not a bar, so it leaves the switch and ends at
    // the empty list.
    case Toolbar::None:
        break;
    }
    // A value outside the enumeration arrives here as well and also gets an empty list.
    return {};
}
