/*
 * Supplies the contents of a new cSystemData: fixed tables of texts, menu labels and flags, and
 * SetSystemDataDefaults, which the constructor calls to copy them into the object. These values
 * also matter for older files, since a list their version does not store stays as it was set here.
 * Texts, menu entries and status items are found by position, so the tables must keep the order
 * that the migrations of cSystemData build up. The font names and choice labels are open to other
 * code.
 */
#include "sysdata/SystemDataDefaults.h"

#include "sysdata/SystemData.h"

// A font is chosen by its position, so moving a name would give existing projects another font.
// The extra last entry is an empty string that closes the list and lies outside FONT_NAME_COUNT.
const char* const FontNames[FONT_NAME_COUNT + 1] = {
    "System", "Terminal", "FixedSys", "Roman", "Script", "Modern", "Small Fonts", "MS Serif", "WST_Czec",
    "WST_Engl", "WST_Fren", "WST_Germ", "WST_Ital", "WST_Span", "WST_Swed", "Courier", "MS Sans Serif",
    "Marlett", "Arial", "Arial CE", "Arial CYR", "Arial Greek", "Arial TUR", "Arial Baltic", "Courier New",
    "Courier New CE", "Courier New CYR", "Courier New Greek", "Courier New TUR", "Courier New Baltic",
    "Lucida Console", "Lucida Sans Unicode", "Times New Roman", "Times New Roman CE", "Times New Roman CYR",
    "Times New Roman Greek", "Times New Roman TUR", "Times New Roman Baltic", "Wingdings", "Symbol", "Verdana",
    "Arial Black", "Comic Sans MS", "Impact", "Georgia", "Franklin Gothic Medium", "Palatino Linotype", "Tahoma",
    "Trebuchet MS", "Webdings", "Estrangelo Edessa", "Gautami", "Latha", "Mangal", "MV Boli", "Raavi", "Shruti",
    "Tunga", "Sylfaen", "ＭＳ ゴシック", "ＭＳ Ｐゴシック", "MS UI Gothic", "ＭＳ 明朝", "ＭＳ Ｐ明朝",
    "Microsoft Sans Serif", "Gulim", "GulimChe", "Dotum", "DotumChe", "Batang", "BatangChe", "Gungsuh",
    "GungsuhChe", "SimSun", "NSimSun", "SimSun-PUA", "SimHei", "MingLiU", "PMingLiU", "Arial Narrow",
    "Book Antiqua", "Bookman Old Style", "Century", "Century Gothic", "Garamond", "MS Outlook", "HGｺﾞｼｯｸE",
    "HGPｺﾞｼｯｸE", "HGSｺﾞｼｯｸE", "HG丸ｺﾞｼｯｸM-PRO", "HG創英角ｺﾞｼｯｸUB", "HGP創英角ｺﾞｼｯｸUB", "HGS創英角ｺﾞｼｯｸUB",
    "HG創英角ﾎﾟｯﾌﾟ体", "HGP創英角ﾎﾟｯﾌﾟ体", "HGS創英角ﾎﾟｯﾌﾟ体", "HG正楷書体-PRO", "InMusicSym", "Kartika",
    "Vrinda", "メイリオ", "MT Extra", "HGｺﾞｼｯｸM", "HGPｺﾞｼｯｸM", "HGSｺﾞｼｯｸM", "HG行書体", "HGP行書体",
    "HGS行書体", "HG教科書体", "HGP教科書体", "HGS教科書体", "HG明朝B", "HGP明朝B", "HGS明朝B", "HG明朝E",
    "HGP明朝E", "HGS明朝E", "HG創英ﾌﾟﾚｾﾞﾝｽEB", "HGP創英ﾌﾟﾚｾﾞﾝｽEB", "HGS創英ﾌﾟﾚｾﾞﾝｽEB", "OCRB", "Sydnie",
    "",
};

// Both -1 and FONT_NAME_COUNT give the default font, so the empty closing entry is never returned.
const char* FontNameFor(int index) {
    // A damaged or hand-made System.dat must not pick a name past the list.
    return FontNames[index >= 0 && index < FONT_NAME_COUNT ? index : DEFAULT_FONT_INDEX];
}

// Used for new projects and by the migration of files before 932, which store no help text, so
// both start with the same wording.
const char* const OPTION_HELP_TEXT =
    "「手動登録」によるランキング登録はステージクリア時にF3キーを押しましょう。\r\n"
    "\r\n"
    "リプレイは自動保存の設定に関係なくF1・F2キーでも手動保存できます。\r\n"
    "F1キー:現在プレイ中のステージにおける今回のプレイを保存\r\n"
    "F2キー:現在プレイ中のステージにおける1つ前のプレイを保存\r\n"
    "\r\n"
    "「リプレイ再生順」の「ソート順＆ステージクリアのみ」では、ファイル名の最後が\r\n"
    "「_CLEAR_」となっているリプレイのみが再生対象となります。";

// Each of these label lists closes with an empty string that its size includes: 4 here means three
// labels and the end.
const char* const TextDecorationLabels[4] = {"なし", "影", "縁", ""};
const char* const DrawPriorityLabels[3] = {"速度重視", "互換性重視", ""};
const char* const ReplayNameModeLabels[3] = {
    "[年]_[月日]_[時分秒]_[ステージファイル名]_[バリエーションの変数番号]_[バリエーションの値]_[ステージクリアしたか]",
    "[年]_[月日]_[時分秒]_[ステージ名]_[バリエーションの変数番号]_[バリエーションの値]_[ステージクリアしたか]",
    "",
};
const char* const SaveModeLabels[4] = {"オートセーブOFFでゲーム開始", "保存先を選択してオートセーブONで開始",
                                       "保存先は1番で固定、常時オートセーブON", ""};
const char* const ColorModeLabels[3] = {"256色(8bit) カラーパレットあり", "1677万色(24bit) カラーパレットなし", ""};
const char* const DDDepthLabels[4] = {"32bit(1677万色)", "16bit(32768色)", "8bit(256色)", ""};
const char* const D3DDepthLabels[3] = {"32bit(1677万色)", "16bit(32768色)", ""};

namespace {

// All 39 places need a text: an initializer that is too short leaves null pointers, from which
// FillTexts cannot assign a std::string. A text added in the middle also needs an insertion in
// ApplyMigrations, or upgraded files would number their texts differently from new ones.
const char* const kTexts[SYSTEM_TEXT_COUNT] = {
    "ワールド",
    "ステージ",
    "スコア",
    "ハイスコア",
    "トータルスコア",
    "スコア",
    "残り時間",
    "クリア時間",
    "残りHP",
    "残りSP",
    "ステージに挑む",
    "やっぱりやめる",
    "セーブする",
    "やっぱりやめる",
    "オートセーブＯＮ",
    "オートセーブＯＦＦ",
    "保存先が不明です！一度は「セーブ」して下さい！",
    "タイトルへ戻る",
    "やっぱりやめる",
    "しゅうりょう",
    "つづける",
    "リトライ",
    "マップへ戻る",
    "次のリプレイへ",
    "前のリプレイへ",
    "リプレイの選択へ",
    "リトライ",
    "マップへ戻る",
    "Vキーでジャンルの切り替え",
    "スペースキーでタイトルへ戻る",
    "スペースキーで終了",
    "F3キーでランキングへ登録",
    "Cキー：ソートの切り替え",
    "Vキー：エクスプローラーで開く",
    "Aキー：ファイル情報の更新",
    "更新日時順↓（推奨）",
    "更新日時順↑",
    "ファイル名順↓",
    "ファイル名順↑",
};

// The replay label must stay at 4, TITLE_MENU_REPLAY, as ApplyReplayOnKey switches that entry.
const char* const kTitleMenu[TITLE_MENU_COUNT] = {"はじめから", "つづきから", "チャレンジ", "フリー",
                                                  "リプレイ", "オプション", "しゅうりょう"};
const char* const kSaveMenu[SAVE_MENU_COUNT] = {"セーブ", "オートセーブ", "もどる", "タイトルへ"};
// Entries 6, 7 and 8 are the replay autosave, replay order and message wait that start-up
// addresses by constant.
const char* const kOptionMenu[OPTION_MENU_COUNT] = {"カラー", "ゲームパッド", "BGM", "SE",
                                                    "ランキング登録", "ランキング登録名", "リプレイ自動保存",
                                                    "リプレイ再生順", "リプレイのメッセージ自動進行秒数", "もどる"};

const uint8_t kCarryGroups[CARRY_GROUP_COUNT] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 0, 0};

struct StatusItemDefault {
    int32_t nDigits;
    const char* label;
};
// HP and SP must stay at 2 and 3, the positions behind STATUS_ITEM_HP and STATUS_ITEM_SP.
const StatusItemDefault kStatusItems[STATUS_ITEM_COUNT] = {
    {4, "スコア"}, {3, "スコア"}, {0, "HP"}, {0, "SP"}, {2, "人"}};

// Replaces the whole menu and enables each entry. The label array must hold at least count
// entries, as its length is not checked.
void FillMenu(CheckedVector<cCmd>& menu, const char* const* labels, int count) {
    menu.assign(static_cast<size_t>(count), cCmd());
    for (int i = 0; i < count; ++i) {
        menu[i].m_bEnable = 1;
        menu[i].m_strLabel = labels[i];
    }
}

void FillTexts(CheckedVector<std::string>& list, const char* const* texts, int count) {
    list.assign(static_cast<size_t>(count), std::string());
    for (int i = 0; i < count; ++i) list[i] = texts[i];
}

}  // namespace

void SetSystemDataDefaults(cSystemData& sd) {
    sd.RegisterFields(DATA_VERSION);
    // Comes before the assignments below, which a later reset would undo, and after the
    // registration that gives it the fields to work on.
    sd.ResetFields();
    sd.m_nExtraLifeScore = 100;
    sd.m_bHideWhilePaused = 1;
    sd.m_nFontIndex = DEFAULT_FONT_INDEX;
    sd.m_nTextDecoration = 1;
    sd.m_bReplayOn = 1;
    sd.m_bTitleMenuPicture = 1;
    sd.m_nSaveMode = 1;
    sd.m_bOptionHelp = 1;
    sd.m_bCarryLives = 1;
    sd.m_bMissPrompt = 1;
    sd.m_bShowLives = 1;
    sd.m_nChallengeStages = 40;
    sd.m_bChallengeAllOpen = 1;
    sd.m_bMapShowBest = 1;
    sd.m_bSaveShowTotal = 1;
    sd.m_bRetryRestoreStory = 1;
    sd.m_bPauseRetryStory = 1;
    sd.m_bSelectShowBest = 1;
    sd.m_bSelectShowTotal = 1;
    sd.m_bRetryRestoreChallenge = 1;
    sd.m_bPauseRetryChallenge = 1;
    sd.m_bRetryRestoreFree = 1;
    sd.m_nPaletteAnimStep = DEFAULT_PALETTE_ANIM_STEP;
    sd.m_bPauseMapStory = 1;
    sd.m_nDDDepth = 2;
    sd.m_strGameTitle.clear();
    sd.m_strOptionHelp = OPTION_HELP_TEXT;

    FillTexts(sd.m_vTexts, kTexts, SYSTEM_TEXT_COUNT);
    FillMenu(sd.m_vTitleMenu, kTitleMenu, TITLE_MENU_COUNT);
    FillMenu(sd.m_vSaveMenu, kSaveMenu, SAVE_MENU_COUNT);
    FillMenu(sd.m_vOptionMenu, kOptionMenu, OPTION_MENU_COUNT);
    const char* const rankReg[] = {"手動登録（登録名入力）", "手動登録（登録名固定）", "自動登録（登録名入力）",
                                   "自動登録（登録名固定）"};
    FillTexts(sd.m_vRankRegLabels, rankReg, 4);
    const char* const replaySave[] = {"自動保存しない", "ステージクリア時のみ", "全て保存"};
    FillTexts(sd.m_vReplaySaveLabels, replaySave, 3);
    const char* const replayOrder[] = {"ソート順", "ソート順＆ステージクリアのみ", "同じリプレイをリピート"};
    FillTexts(sd.m_vReplayOrderLabels, replayOrder, 3);

    // The value switch and low threshold are not set here, so each item keeps what its own
    // constructor gives. Files from before those members get other values: the switch on, and 33
    // percent for HP and SP.
    sd.m_vStatusItems.assign(STATUS_ITEM_COUNT, cStatusItem());
    for (int i = 0; i < STATUS_ITEM_COUNT; ++i) {
        cStatusItem& s = sd.m_vStatusItems[i];
        s.m_bShow = 1;
        s.m_bIcon = 1;
        s.m_nDigits = kStatusItems[i].nDigits;
        s.m_strLabel = kStatusItems[i].label;
    }

    sd.m_vRankConfigs.assign(PLAY_KIND_COUNT, cRankConfig());
    for (int kind = 0; kind < PLAY_KIND_COUNT; ++kind) {
        cRankConfig& rc = sd.m_vRankConfigs[kind];
        const bool used = kind != 3;  // replays keep no rankings
        rc.m_bEnable = used ? 1 : 0;
        // With these flags CountEnabledChoices gives 5 for play kinds 0 to 2 and 0 for kind 3.
        rc.m_vLists.assign(RANK_LIST_COUNT, used ? 1 : 0);
    }

    // One number for each play kind; the 99 belongs to kind 3, the replays.
    sd.m_vStartLives.assign({5, 5, 5, 99});
    sd.m_vInfiniteLives.assign({1, 1, 1, 1});
    sd.m_vCarryGroups.assign(kCarryGroups, kCarryGroups + CARRY_GROUP_COUNT);
    sd.m_vCarryResetOnMiss.assign(CARRY_GROUP_COUNT, 0);
    // Groups 11 and 12 are the only ones flagged in a new project; files before 501 get 0 for all
    // 25.
    sd.m_vCarryResetOnMiss[11] = 1;
    sd.m_vCarryResetOnMiss[12] = 1;

    sd.m_vSystemSounds.assign(SYSTEM_SOUND_COUNT, std::string());
    sd.m_vScreenBgm.assign(SCREEN_BGM_COUNT, 0);
    sd.m_vScreenBgmLoop.assign(SCREEN_BGM_COUNT, 1);

    const std::vector<SystemIniEntry>& iniKeys = DefaultSystemIniEntries();
    // Copies the entries, so later changes to this object's keys do not reach the shared default
    // list. The migrations address the keys by position.
    sd.m_vIniKeys.assign(iniKeys.begin(), iniKeys.end());
}
