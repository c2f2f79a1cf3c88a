/*
 * Defines the message texts as pointers to string literals, so a result can carry a plain pointer
 * that nobody has to free.
 */
#include "model/image_correction/correction_messages.h"

// A const pointer at namespace scope is local to its file by default; the extern declarations in
// the included header are what let other files link to these.
const char *const kMsgDiscardFields = "作成済みのフィールドは全て破棄されます\r\nよろしいですか？";
const char *const kMsgTurnFile = "回転処理用のデータ退避ファイルを作成できません";
const char *const kMsgTurnMemory = "メモリが不足しているために補正処理を実行できません";
const char *const kMsgTurnError = "回転処理中にエラーが発生しました";
const char *const kMsgDeskewNoName = "補正処理用のデータ退避ファイルを作成できません\r\n補正処理は実施されません";
const char *const kMsgDeskewReduceFailed = "補正中にエラーが発生しました\r\n補正処理は実施されません";
const char *const kMsgDeskewFile = "補正処理用のデータ退避ファイルを作成できません";
const char *const kMsgSkewTooLarge = "画像が傾きすぎています";
const char *const kMsgSkewNoImage = "画像がありません";
const char *const kMsgSkewNotFound = "傾き検出に失敗しました";
const char *const kMsgSkewMemory = "傾き補正用メモリが足りません";
const char *const kMsgSkewOther = "補正処理でエラーが発生しました";
const char *const kMsgEraseFile = "画像編集処理用のデータを退避できません";
const char *const kMsgDenoiseFile = "ノイズ除去用のデータ退避ファイルを作成できません";
const char *const kMsgSkewNoLine = "直線を引いてから実行ボタンをクリックしてください";
const char *const kMsgSkewFlatLine = "傾きがありません";
const char *const kMsgSkewLineTooSteep = "傾きが大きすぎます";
