/*
 * Holds the dialog layouts as one constant table and looks them up by dialog id. A caller gets a
 * pointer into the table itself, so it owns nothing and must not free it.
 */
#include "res/Dialogs.h"

namespace {

using T = DlgCtrlType;

// Control ids are unique only within one dialog: 1003 is the edit box of the name entry but a
// radio button in the boot dialog. The controls are vectors, so the table is filled during program
// start-up, and static initialisers in other files cannot count on it yet.
const DlgTemplate kTemplates[] = {
    {IDD_NAME_ENTRY, 110, 65, nullptr, 0x900000C0,
     {
         {T::Picture, 1075, "", 7, 7, 20, 21, 0},
         {T::Edit, 1003, "", 75, 12, 24, 14, ES_AUTOHSCROLL},
         {T::DefPushButton, 1000, "OK", 30, 35, 50, 18, 0},
         // Wide enough for the label on one line in the dialogs' font; it ends where the edit box starts.
         {T::Static, 1007, "登録名(3文字まで)", 15, 15, 60, 16, 0},
     }},
    {IDD_BOOT, 222, 171, nullptr, 0x90C000C0,
     {
         {T::Picture, 1075, "", 7, 7, 20, 21, 0},
         {T::DefPushButton, 1000, "ゲーム開始", 80, 105, 50, 25, 0},
         {T::PushButton, 1001, "ゲーム中止", 80, 140, 50, 18, 0},
         {T::GroupBox, 1006, "描画モード", 15, 15, 190, 55, 0},
         {T::RadioButton, 1002, "Direct3D", 20, 30, 42, 10, 0},
         {T::RadioButton, 1003, "DirectDraw", 80, 30, 45, 10, 0},
         {T::Static, 1005, "詳細な設定は環境設定ファイル「System.ini」で行って下さい。", 20, 50, 177, 12, 0},
         {T::CheckBox, 1004, "次回からこのダイアログを表示しない", 50, 85, 120, 10, 0},
     }},
    {IDD_FILE_SELECT, 53, 35, "ファイルの選択", 0x80C000C0,
     {
         {T::Picture, 1075, "", 7, 7, 20, 21, 0},
     }},
    {IDD_REPLAY_SAVE, 290, 170, "リプレイの保存", 0x90C000C0,
     {
         {T::Picture, 1075, "", 7, 7, 20, 21, 0},
         {T::PushButton, 1011, "ステージクリアしたリプレイデータとして保存", 15, 40, 260, 36, BS_MULTILINE},
         {T::PushButton, 1002, "ステージクリアしていないリプレイデータとして保存", 15, 85, 260, 36, BS_MULTILINE},
         {T::PushButton, 1001, "キャンセル", 15, 130, 260, 24, 0},
         {T::Static, 1012, "今回のプレイを保存しますか？", 20, 20, 243, 8, 0},
     }},
};

}  // namespace

// A linear search that returns the first entry with the id.
const DlgTemplate* FindDialogTemplate(int id) {
    for (const DlgTemplate& t : kTemplates)
        if (t.id == id) return &t;
    return nullptr;
}
