// The label tables shared with the editor. The index of a text is the value the project data
// stores, so these tables are the record of every stored kind's numbering. The player reads only
// the two command-kind tables and the defaults of the effect parameter tables.
#pragma once
#include <cstdint>

struct LabelNum {
    const char* text;
    int32_t count;  // integer parameters of the command kind
};

struct LabelRange {
    const char* text = "";
    int16_t min = 0;
    int16_t max = 0;
    int16_t def = 0;
};

struct StatusLabel {
    const char* text;
    int32_t min1, max1;
    int32_t min2, max2;
    int32_t flag1, flag2, flag3;
};

// options: a plain label table, read up to its empty text.
struct OptionLabel {
    const char* text;
    int32_t min, max, def;
    const char* const* options;
};

constexpr int CMD_KIND_COUNT = 40;
constexpr int ITEM_CMD_KIND_COUNT = 25;
constexpr int FLOW_TRIGGER_COUNT = 27;
constexpr int EFFECT_PARAMS = 5;
constexpr int CHARA_EFFECT_KINDS = 17;
constexpr int SCR_EFFECT_KINDS = 14;
constexpr int SHOT_FORMATION_COUNT = 6;
constexpr int SHOT_MOVE_KIND_COUNT = 10;
constexpr int SHOT_PARAMS = 3;  // parameters of a formation or a movement kind

extern const LabelNum CmdKindTable[CMD_KIND_COUNT];
// The command kinds of the item-command family: row k is item kind k's text and its number of
// integer parameters. Rows 2 and up repeat flow kinds 17 and up.
extern const LabelNum ItemCmdKindTable[ITEM_CMD_KIND_COUNT];
extern const char* const FlowTriggerNames[FLOW_TRIGGER_COUNT + 1];

// Row EFFECT_PARAMS * kind + j: parameter j of that effect kind.
extern const LabelRange CharaEffectParamTable[CHARA_EFFECT_KINDS * EFFECT_PARAMS];
extern const LabelRange ScrEffectParamTable[SCR_EFFECT_KINDS * EFFECT_PARAMS];

// Block-definition unit.
extern const char* const BlockOffOnNames[];
extern const char* const BlockOffOnNamesB[];
extern const char* const BlockPaletteNames[];
extern const char* const InheritNames[];
extern const char* const InheritCommonNames[];
extern const char* const InheritStageNames[];
extern const char* const InheritNoneNames[];
extern const char* const GraphicSourceNames[];
extern const char* const GraphicSourceNamesB[];
extern const char* const BlockShowNames[];
extern const char* const BlockHitNames[];
extern const char* const BlockLayerNames[];
extern const char* const BlockActionNames[];
extern const char* const PaletteRefNames[];
extern const char* const PaletteRefCommonNames[];

// Condition unit.
extern const char* const CondKindNames[8];  // no empty end
extern const char* const CondListModeNames[];
extern const char* const DistanceObjectNames[];
extern const char* const DistanceShapeNames[];
extern const char* const DistanceInOutNames[];
extern const char* const CondShowNames[];

// Character-definition unit.
extern const char* const OperatorNames[];
extern const char* const OneNames[];
extern const char* const FlyingNames[];
extern const char* const InvincibleNames[];
extern const char* const CharaOffOnNames[];
extern const char* const GiantNames[];
extern const char* const GiantSizeNames[];
extern const char* const SightShapeNames[];
extern const char* const SightBoxNames[];
extern const char* const ActiveAreaNames[];
extern const char* const AppearModeNames[];

// Flow and command unit.
extern const char* const LetterNames[];
extern const char* const LetterAllNames[];
extern const char* const LowerLetterNames[];
extern const char* const SelfTargetNames[];
extern const char* const SelfTargetNamesB[];
extern const char* const FlowOpNames[];
extern const char* const FlowOpScopeNames[];
extern const char* const StatusOwnerNames[];
extern const char* const HeroTargetNames[];
extern const char* const HeroTargetSystemNames[];
extern const char* const LeftOperandNames[];
extern const char* const LeftOperandShortNames[];
extern const char* const RightOperandNames[];
extern const char* const RightOperandShortNames[];
extern const char* const VariableScopeNames[];
extern const char* const CalcModeNames[];
extern const char* const CoordModeNames[];
extern const char* const OnNames[];
extern const StatusLabel CharaStatusTable[17];
extern const StatusLabel SystemStatusTable[5];
extern const StatusLabel SystemStatusTableEnd[2];
extern const OptionLabel SpecialStateTable[7];
extern const char* const StateCondNames[];
extern const char* const KeyComboNames[];
extern const char* const KeyStateNames[];
extern const char* const StageClearNames[];
extern const char* const ClearFacingNames[];
extern const char* const MessagePositionNames[];
extern const char* const MessageDurationNames[];
extern const char* const MessageDurationNamesB[];
extern const char* const TargetChoiceNames[];
extern const char* const TargetRangeNames[];
extern const char* const TargetKeepNames[];
extern const char* const VanishScopeNames[];
extern const char* const ScreenRangeNames[];
extern const char* const PaletteChoiceNames[];
extern const char* const PaletteChoiceCommonNames[];
extern const char* const PicturePositionNames[];
extern const char* const EffectRunModeNames[];
extern const char* const ShowHideNames[];
extern const char* const VariableKindNames[];

// Movement unit.
extern const char* const StraightPosModeNames[];
extern const char* const WarpModeNames[];
extern const char* const DirectionNames[];
extern const char* const PlaceCoordNames[];
extern const char* const BlockDotUnitNames[];
extern const char* const MoveCoordNames[];
extern const char* const CharaPointNames[];
extern const char* const TargetNames[];
extern const char* const TurnWayNames[];
extern const char* const AnimeModeNames[];
extern const char* const TurnTargetNames[];
extern const char* const SpeedModeNames[];
extern const char* const TimeOrSpeedNames[];
extern const char* const JumpHeightNames[];
extern const char* const DistanceUnitNames[];

// Effect unit.
extern const char* const CharaEffectNames[];
extern const char* const CharaEffectNotes[];
extern const char* const ScrEffectNames[];
extern const char* const ScrEffectNotes[];

// Shot and summon unit. The parameter ranges are three rows per formation or movement kind, in
// their order; rows a kind does not name are empty, and an empty row ends each table.
extern const char* const ShotFormationNames[];
extern const LabelRange FormationParamRanges[SHOT_FORMATION_COUNT * SHOT_PARAMS + 1];
extern const char* const ShotReferenceNames[];
extern const char* const ShotMoveNames[];
extern const LabelRange ShotMoveParamRanges[SHOT_MOVE_KIND_COUNT * SHOT_PARAMS + 1];
extern const char* const BlockSummonModeNames[];
extern const char* const SummonSideNames[];

// Item-command unit: the editor's list-edit verbs and its letter list.
extern const char* const ListEditNames[];
extern const char* const LetterDeleteNames[];

// Sword frame placements.
extern const char* const SwordPositionNames[5];
