// The code-execution language. Two passes: the bracket pass rewrites every group and rand call
// into its decimal value, then the flat pass splits the rest into tokens and reduces them in three
// passes of operator levels (* / %, then + -, then =), left to right.
//
// Code texts come from the project's files and may be anything: every text has a defined outcome,
// nesting is bounded, and nothing is held in a fixed-size buffer.
#include "actors/Expr.h"

#include <climits>
#include <cstring>
#include <vector>

#include "actors/Chara.h"
#include "actors/Hero.h"
#include "actors/Status.h"
#include "base/Checked.h"
#include "base/Helpers.h"
#include "base/Log.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

namespace {

// A word's position in these tables is its index throughout the file, so each table must keep the
// order of the matching constants below: "hp" is entry 8 of ExprStatusNames, counted from 0, and
// ST_HP is 8. Matching is exact and case-sensitive.
const char* const ExprFuncNames[] = {"rand"};
const char* const ExprOpNames[] = {"=", "+", "-", "*", "/", "%"};
// Parallel to ExprOpNames, so a new operator needs an entry in both. The level has to stay below
// OP_LEVELS, or no pass of Reduce would take the operator.
const int ExprOpLevelTable[] = {2, 1, 1, 0, 0, 0};
const char* const ExprObjectNames[] = {"my", "tg", "tg1", "tg2", "tg3", "tg4", "pl", "sys"};
// fA and rA name the first slot of the current flow's pair, fB and rB the second: MakeToken takes
// the index modulo 2.
const char* const ExprFlowVarNames[] = {"fA", "fB", "rA", "rB"};
const char* const ExprStatusNames[] = {"v1",    "v2",    "v3",    "v4",    "v5",    "v6",   "v7",
                                       "v8",    "hp",    "sp",    "mhp",   "msp",   "cid",  "x_rel",
                                       "x_abs", "x_scr", "y_rel", "y_abs", "y_scr", "z",    "mark",
                                       "sight", "power", "imp",   "def",   "impd",  "stop", "getsc"};
const char* const ExprSystemNames[] = {"time", "scrlx", "scrly", "score", "life"};

constexpr int OP_ASSIGN = 0, OP_ADD = 1, OP_SUB = 2, OP_MUL = 3, OP_DIV = 4, OP_MOD = 5;
constexpr int OP_LEVELS = 3;

// tg and tg1 both lead to target slot 0. tg1 to tg4 become slots 0 to 3 by subtracting OBJ_TG1, so
// these four names must stay consecutive.
constexpr int OBJ_MY = 0, OBJ_TG = 1, OBJ_TG1 = 2, OBJ_PL = 6, OBJ_SYS = 7;

// ST_X and ST_Y each open a run of three entries (_rel, _abs, _scr). The offset into the run is
// handed to the position helpers, so x_scr is 15 - 13 = 2.
constexpr int ST_VAR_LAST = 7, ST_HP = 8, ST_SP = 9, ST_MHP = 10, ST_MSP = 11, ST_CID = 12, ST_X = 13,
              ST_Y = 16, ST_Z = 19, ST_MARK = 20, ST_SIGHT = 21, ST_POWER = 22, ST_IMP = 23, ST_DEF = 24,
              ST_IMPD = 25, ST_STOP = 26, ST_GETSC = 27;
constexpr int SYS_TIME = 0, SYS_SCROLL_X = 1, SYS_SCROLL_Y = 2, SYS_SCORE = 3, SYS_LIFE = 4;

constexpr int Y_REF_CENTRE = 0;
constexpr int Y_REF_FOOT_UNLESS_FLYING = 2;

enum ExprTokenKind { TOKEN_CONST, TOKEN_VAR, TOKEN_FLOW_VAR, TOKEN_STATUS, TOKEN_SYSTEM, TOKEN_OP };

// One word of a flat text. Value and limits are captured while tokenising, before any operator of
// that text runs, so in "C1 = 5 C2 = C1" C2 receives what C1 held beforehand. m_pStore points
// straight into live game data, so a token must not outlive the evaluation that made it.
struct ExprToken {
    int m_nKind = TOKEN_CONST;
    int32_t m_nValue = 0;           // read when the token is made
    void* m_pStore = nullptr;       // none for constants, operators and coordinates
    // In bits: 8, 16 or 32. It has to match the field behind m_pStore, which is read and written
    // through a cast.
    int m_nWidth = 32;
    int m_nOp = -1;
    int32_t m_nMin = -VALUE_MAX;
    int32_t m_nMax = VALUE_MAX;
    int m_nIndex = -1;              // status or system index
    cChara* m_pChara = nullptr;
};

// RunCode clears this and a failure sets it. Callers of a nested evaluation must test it, because
// the 0 returned after an error is also an ordinary result.
int s_bError = 0;

// Both passes split words with this test, so they agree on where a word starts.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

template <size_t N>
int FindName(const char* const (&table)[N], const std::string& word) {
    for (size_t i = 0; i < N; ++i) {
        if (word == table[i]) return static_cast<int>(i);
    }
    return -1;
}

void Fail(const std::string& message) {
    ErrorBoxText(message.c_str());
    s_bError = 1;
}

// Two operators in a row, or a character status without a character.
void FailMalformed(const std::string& flat) { Fail("式が不正です！(" + flat + ")"); }

// As the C library reads a decimal integer: an optional sign, then digits up to the first other
// character, saturating at the int32 range; 0 without digits.
int32_t ReadDecimal(const std::string& word, size_t from) {
    size_t i = from;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
        negative = word[i] == '-';
        ++i;
    }
    int64_t v = 0;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
        // Digits stop accumulating once v is past 2^31, which keeps v within 64 bits however long
        // the word is. "99999999999" stops growing at 9999999999 and is then cut to INT32_MAX.
        if (v <= static_cast<int64_t>(INT32_MAX) + 1) v = v * 10 + (word[i] - '0');
    }
    if (negative) v = -v;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The index of the ')' that closes the '(' at open, or npos.
size_t MatchParen(const std::string& w, size_t open) {
    // Counts nesting from the opening parenthesis: in "((1) + 2)" with open at 0, the ')' at 3
    // only lowers the depth to 1 and the one at 8 closes the group.
    int depth = 0;
    for (size_t i = open; i < w.size(); ++i) {
        if (w[i] == '(') ++depth;
        else if (w[i] == ')' && --depth == 0) return i;
    }
    return std::string::npos;
}

// ---- Reading the tokens ----

int32_t ReadStored(const ExprToken& t) {
    if (t.m_nWidth == 8) return *static_cast<int8_t*>(t.m_pStore);
    if (t.m_nWidth == 16) return *static_cast<int16_t*>(t.m_pStore);
    return *static_cast<int32_t*>(t.m_pStore);
}

// Binds the token to a field and reads it at once. The limits play no part in reading; they apply
// when something is assigned to the token.
void Stored(ExprToken& t, void* store, int width, int32_t min, int32_t max) {
    t.m_pStore = store;
    t.m_nWidth = width;
    t.m_nMin = min;
    t.m_nMax = max;
    t.m_nValue = ReadStored(t);
}

// A status of chara; false after a failed coordinate read.
bool ReadStatus(ExprToken& t, int index, cChara* c, cChara* actor) {
    t.m_nKind = TOKEN_STATUS;
    t.m_nIndex = index;
    t.m_pChara = c;
    cCharaTemplate& d = c->m_Def;
    if (index <= ST_VAR_LAST) {
        // Variables are counted from 1 in the array: v1 has index 0 and lives in element 1.
        Stored(t, &c->m_vVars[index + 1], 32, -VALUE_MAX, VALUE_MAX);
        return true;
    }
    switch (index) {
    // The upper limit is the maximum at the moment the token is made, not at the moment of the
    // assignment. In "mhp = 200 hp = 150" with an old maximum of 100, hp therefore ends at 100.
    case ST_HP: Stored(t, &c->m_nHp, 32, 0, d.m_nMaxHp); return true;
    case ST_SP: Stored(t, &c->m_nSp, 32, 0, d.m_nMaxSp); return true;
    case ST_MHP: Stored(t, &d.m_nMaxHp, 32, 1, VALUE_MAX); return true;
    case ST_MSP: Stored(t, &d.m_nMaxSp, 32, 1, VALUE_MAX); return true;
    case ST_CID: Stored(t, &d.m_cCharaId, 8, 0, 99); return true;
    case ST_Z: Stored(t, &d.m_cZ, 8, 0, 7); return true;
    case ST_MARK: Stored(t, &d.m_sEmblemNo, 16, 0, 119); return true;
    case ST_SIGHT: Stored(t, &d.m_cSight, 8, 0, 40); return true;
    case ST_POWER: Stored(t, &d.m_nPower, 32, -VALUE_MAX, VALUE_MAX); return true;
    case ST_IMP: Stored(t, &d.m_cImpact, 8, -20, 20); return true;
    case ST_DEF: Stored(t, &d.m_nDefence, 32, 0, VALUE_MAX); return true;
    case ST_IMPD: Stored(t, &d.m_cImpactDefence, 8, 0, 20); return true;
    case ST_STOP: Stored(t, &d.m_sStop, 16, 0, 200); return true;
    case ST_GETSC: Stored(t, &d.m_nScore, 32, -VALUE_MAX, VALUE_MAX); return true;
    default: break;
    }
    // Coordinates have no stored value: they are read and written through the position helpers.
    t.m_nMin = -POS_LIMIT;
    t.m_nMax = POS_LIMIT;
    int32_t v = 0;
    // The actor goes along as well as the character being read, since the two differ for a target
    // or the hero.
    const int ok = index < ST_Y ? GetCharaPosX(v, c, index - ST_X, actor)
                                : GetCharaPosY(v, c, index - ST_Y, Y_REF_CENTRE, actor);
    t.m_nValue = v;
    return ok != 0;
}

void ReadSystem(ExprToken& t, int index, cScenePlay& play) {
    t.m_nKind = TOKEN_SYSTEM;
    t.m_nIndex = index;
    switch (index) {
    case SYS_TIME: Stored(t, &play.m_nTimeLeft, 32, 0, TIME_LEFT_MAX); break;
    case SYS_SCROLL_X: Stored(t, &g_StageData.m_nAutoScrollX, 32, -SCROLL_SPEED_MAX, SCROLL_SPEED_MAX); break;
    case SYS_SCROLL_Y: Stored(t, &g_StageData.m_nAutoScrollY, 32, -SCROLL_SPEED_MAX, SCROLL_SPEED_MAX); break;
    case SYS_SCORE: Stored(t, &g_SaveData.m_nScore, 32, 0, VALUE_MAX); break;
    default:
        // The remaining index is SYS_LIFE.
        Stored(t, &g_SaveData.m_nLives, 32, 0, LIVES_MAX);
        // Unlimited lives read as 100 and stay unlimited whatever is assigned.
        if (g_SaveData.m_nLives == LIVES_UNLIMITED) {
            t.m_nValue = g_SystemData.m_bSwitch819 ? 0 : LIVES_UNLIMITED_READS;
            // With both limits equal, ClampInt turns any assigned number into LIVES_UNLIMITED, so
            // the ordinary store leaves the count as it was.
            t.m_nMin = t.m_nMax = LIVES_UNLIMITED;
        }
        break;
    }
}

int32_t* StageVar(cScenePlay& play, int32_t n) {
    // A bad index is reported and falls back to element 0, so the caller gets a usable pointer for
    // any number in the text.
    if (n < 0 || n >= PLAY_STAGE_VARS) {
        ReportBadIndex('V', n, PLAY_STAGE_VARS, static_cast<int>(sizeof(int32_t)));
        n = 0;
    }
    return &play.m_StageVars[static_cast<size_t>(n)];
}

// The character an object prefix names; null for an empty slot.
cChara* ObjectChara(int obj, cChara* actor) {
    if (obj == OBJ_MY) return actor;
    if (obj == OBJ_PL) return g_pScenePlay ? g_pScenePlay->Hero() : nullptr;
    // my and pl are settled above because they need no target list; the tg names read the actor's
    // own list and so need an actor.
    if (!actor) return nullptr;
    const int slot = obj == OBJ_TG ? 0 : obj - OBJ_TG1;
    return actor->m_vTargets[slot];
}

// One operand or operator word (its object prefixes already taken off).
bool MakeToken(ExprToken& t, const std::string& word, int obj, cChara* c, cChara* actor, const std::string& flat) {
    // Tests run from the most specific form to the least. An operator must be the whole word, so
    // "-" is an operator while "-5" falls through to the constant at the end. That also lets a
    // negative group result be used directly: "4 - (2 - 5)" becomes "4 - -3", which is 7.
    const int op = FindName(ExprOpNames, word);
    if (op >= 0) {
        t.m_nKind = TOKEN_OP;
        t.m_nOp = op;
        return true;
    }
    // The number follows the letter directly: "C12" is index 12, and a bare "C" is index 0. An
    // object prefix has no effect on these words.
    if (!word.empty() && (word[0] == 'C' || word[0] == 'S')) {
        t.m_nKind = TOKEN_VAR;
        const int32_t n = ReadDecimal(word, 1);
        int32_t* store = nullptr;
        if (word[0] == 'C') {
            store = &g_SaveData.m_vVariables[n];
        } else if (g_pScenePlay) {
            store = StageVar(*g_pScenePlay, n);
        } else {
            FailMalformed(flat);
            return false;
        }
        Stored(t, store, 32, -VALUE_MAX, VALUE_MAX);
        return true;
    }
    const int flowVar = FindName(ExprFlowVarNames, word);
    if (flowVar >= 0) {
        // Flow variables belong to the flow being stepped, so without a current flow the word is
        // an error rather than 0.
        int32_t* pair = g_pScenePlay ? g_pScenePlay->m_pCurFlowVars : nullptr;
        if (!pair) {
            FailMalformed(flat);
            return false;
        }
        t.m_nKind = TOKEN_FLOW_VAR;
        Stored(t, &pair[flowVar % 2], 32, -VALUE_MAX, VALUE_MAX);
        return true;
    }
    const int status = FindName(ExprStatusNames, word);
    if (status >= 0) {
        // Covers "sys.hp", and a plain "hp" when the code runs without an acting character.
        if (obj == OBJ_SYS || !c) {
            FailMalformed(flat);
            return false;
        }
        if (!ReadStatus(t, status, c, actor)) {
            // The flag is set directly, without the message that FailMalformed would add.
            s_bError = 1;
            return false;
        }
        return true;
    }
    const int system = FindName(ExprSystemNames, word);
    if (system >= 0) {
        if (!g_pScenePlay) {
            FailMalformed(flat);
            return false;
        }
        ReadSystem(t, system, *g_pScenePlay);
        return true;
    }
    // Any word not recognised above is a constant and raises no error: "12ab" is 12 and "abc" is
    // 0.
    t.m_nValue = ReadDecimal(word, 0);
    return true;
}

// Turns the whole text into tokens before anything is evaluated, so a failure here, even in the
// last word, leaves every assignment of this text undone. Groups and calls have already run by
// then.
bool Tokenize(const std::string& text, cChara* actor, std::vector<ExprToken>& tokens) {
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < n && !IsBlank(text[i])) ++i;
        int obj = OBJ_MY;
        cChara* c = actor;
        size_t p = start;
        // Takes prefixes off from the left. Each one is resolved from the acting character, not
        // from the object before it, so the last prefix decides whose status is read, though an
        // empty slot at any of them ends the code.
        for (;;) {
            const void* dot = std::memchr(text.data() + p, '.', i - p);
            if (!dot) break;
            const size_t d = static_cast<size_t>(static_cast<const char*>(dot) - text.data());
            const std::string prefix = text.substr(p, d - p);
            obj = FindName(ExprObjectNames, prefix);
            // Every '.' ends a prefix, so a decimal fraction such as "1.5" fails here with "1" as
            // the unknown object.
            if (obj < 0) {
                Fail("オブジェクト \"" + prefix + ".\" が認識できません！");
                return false;
            }
            c = obj == OBJ_SYS ? nullptr : ObjectChara(obj, actor);
            // An empty target slot ends the code without a message.
            if (!c && obj != OBJ_SYS && obj != OBJ_MY) {
                s_bError = 1;
                return false;
            }
            p = d + 1;
        }
        ExprToken t;
        // The word may be empty after a trailing '.', as in "my."; it then becomes the constant 0.
        if (!MakeToken(t, text.substr(p, i - p), obj, c, actor, text)) return false;
        tokens.push_back(t);
    }
    return true;
}

// ---- Evaluating them ----

void Store(ExprToken& t, int32_t k) {
    // Apply has clamped k to the token's limits, and those of the 8- and 16-bit fields fit their
    // width, so the casts lose nothing.
    if (t.m_nWidth == 8) *static_cast<int8_t*>(t.m_pStore) = static_cast<int8_t>(k);
    else if (t.m_nWidth == 16) *static_cast<int16_t*>(t.m_pStore) = static_cast<int16_t>(k);
    else *static_cast<int32_t*>(t.m_pStore) = k;
}

// Coordinates have no store yet can be assigned, because AfterAssign writes them through the
// position helpers. Constants, operators and results of earlier operations are refused.
bool IsAssignable(const ExprToken& t) {
    if (t.m_pStore) return true;
    return t.m_nKind == TOKEN_STATUS && t.m_nIndex >= ST_X && t.m_nIndex < ST_Z && t.m_pChara;
}

// Brings whatever depends on the assigned value up to date. It runs after Store, so the fields
// already hold the new value.
void AfterAssign(ExprToken& t, int32_t k, cChara* actor) {
    cScenePlay* play = g_pScenePlay;
    if (t.m_nKind == TOKEN_SYSTEM && play) {
        // Storing the speed changes only the stage data; the running scroller has to be given the
        // new speed separately.
        if (t.m_nIndex == SYS_SCROLL_X) play->m_ScrollX.SetAutoScroll(g_StageData.m_nScrollModeX, k, g_StageData.m_dSubSteps);
        if (t.m_nIndex == SYS_SCROLL_Y) play->m_ScrollY.SetAutoScroll(g_StageData.m_nScrollModeY, k, g_StageData.m_dSubSteps);
        return;
    }
    if (t.m_nKind != TOKEN_STATUS) return;
    cChara* c = t.m_pChara;
    switch (t.m_nIndex) {
    case ST_HP:
        // Assignment clamps HP to 0 or more, so this means exactly 0. Only a character other than
        // the acting one raises the flag here.
        if (c != actor && c->m_nHp < 1 && play) play->m_bCheckHp = 1;
        break;
    // A lowered maximum pulls the current value down with it: at 80 of 100 HP, "mhp = 40" leaves
    // 40 of 40. A raised maximum leaves HP alone.
    case ST_MHP: c->m_nHp = ClampInt(c->m_nHp, 0, c->m_Def.m_nMaxHp); break;
    case ST_MSP: c->m_nSp = ClampInt(c->m_nSp, 0, c->m_Def.m_nMaxSp); break;
    case ST_SIGHT:
        if (c->m_nKind == KIND_HERO) {
            // m_nSightDots is derived from the sight status and would keep its old value without
            // this. The mask is rebuilt only for a non-zero sight shape.
            c->m_nSightDots = SightToDots(static_cast<int8_t>(k));
            if (play && c->m_Def.m_cSightShape != 0) play->BuildSightMask(&play->m_SightMask, &play->m_SightWindow);
        }
        break;
    default:
        if (t.m_nIndex >= ST_X && t.m_nIndex < ST_Y) {
            SetCharaPosX(k, c, t.m_nIndex - ST_X);
        } else if (t.m_nIndex >= ST_Y && t.m_nIndex < ST_Z) {
            // Reading y always passes Y_REF_CENTRE, while writing passes it only when the switch
            // is set. The two directions may therefore use different reference points.
            SetCharaPosY(k, c, t.m_nIndex - ST_Y, g_SystemData.m_bSwitch896 ? Y_REF_CENTRE : Y_REF_FOOT_UNLESS_FLYING);
        }
        break;
    }
}

// One operation; false after an error.
bool Apply(int op, ExprToken& left, const ExprToken& right, int32_t& k, cChara* actor, const std::string& flat) {
    const int32_t a = left.m_nValue;
    const int32_t b = right.m_nValue;
    // Wrapping arithmetic, as the 32-bit values of the game wrap.
    const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (op) {
    case OP_ADD: k = static_cast<int32_t>(ua + ub); return true;
    case OP_SUB: k = static_cast<int32_t>(ua - ub); return true;
    case OP_MUL: k = static_cast<int32_t>(ua * ub); return true;
    case OP_DIV:
    case OP_MOD:
        // Quotients round toward zero and the remainder takes the sign of the left operand: -7 / 2
        // is -3 and -7 % 2 is -1.
        if (b == 0) {
            Fail("0除算が行われました！(" + flat + ")");
            return false;
        }
        // The one quotient that does not fit wraps to itself, its remainder is 0.
        if (b == -1) k = op == OP_DIV ? static_cast<int32_t>(0u - ua) : 0;
        else k = op == OP_DIV ? a / b : a % b;
        return true;
    default:
        if (!IsAssignable(left)) {
            Fail("代入先が不正です！");
            return false;
        }
        // The clamped number is also the value of the assignment: "hp = 999" with a maximum of 100
        // stores and yields 100.
        k = ClampInt(b, left.m_nMin, left.m_nMax);
        if (left.m_pStore) Store(left, k);
        AfterAssign(left, k, actor);
        return true;
    }
}

ExprToken Constant(int32_t k) {
    ExprToken t;
    t.m_nValue = k;
    return t;
}

// An operand beyond either end of the current tokens: the bad index is reported and the first
// token stands in, as any bounds-checked access does.
const ExprToken& OutOfRange(int index, size_t size, const std::vector<ExprToken>& done,
                            const std::vector<ExprToken>& rest, size_t at) {
    ReportBadIndex('V', index, static_cast<int>(size), static_cast<int>(sizeof(ExprToken)));
    // At the start of the text done is empty and the operator itself stands in with its value 0,
    // so "- 5" gives 0 - 5 = -5. Otherwise the first token of done is used, so "5 +" gives 5 + 5 =
    // 10. No error flag is set.
    return done.empty() ? rest[at] : done.front();
}

// The level passes. Each pass keeps what it has reduced in done: every operator of the pass's
// level left of the scan is already gone, so going on from the new constant is the same as
// restarting from the first token.
bool Reduce(std::vector<ExprToken>& tokens, int32_t& result, bool& any, cChara* actor, const std::string& flat) {
    const bool keepRight = g_SystemData.m_bSwitch752 != 0;
    // For "2 + 3 * 4" pass 0 copies 2, + and 3 to done, meets * and replaces 3 by 12. Pass 1 then
    // sees "2 + 12" and leaves 14.
    for (int level = 0; level < OP_LEVELS; ++level) {
        std::vector<ExprToken> done;
        done.reserve(tokens.size());
        size_t i = 0;
        while (i < tokens.size()) {
            const ExprToken& t = tokens[i];
            // The kind is tested first because m_nOp is -1 for an operand and would index outside
            // the table.
            if (t.m_nKind != TOKEN_OP || ExprOpLevelTable[t.m_nOp] != level) {
                done.push_back(t);
                ++i;
                continue;
            }
            const size_t size = done.size() + (tokens.size() - i);
            const int at = static_cast<int>(done.size());
            const bool hasLeft = !done.empty();
            const bool hasRight = i + 1 < tokens.size();
            // A copy, since the token in done is popped further down. Apply still reaches the real
            // field through the copied pointer.
            ExprToken left = hasLeft ? done.back() : OutOfRange(at - 1, size, done, tokens, i);
            const ExprToken right = hasRight ? tokens[i + 1] : OutOfRange(at + 1, size, done, tokens, i);
            if ((hasLeft && left.m_nKind == TOKEN_OP) || (hasRight && right.m_nKind == TOKEN_OP)) {
                FailMalformed(flat);
                return false;
            }
            int32_t k = 0;
            if (!Apply(t.m_nOp, left, right, k, actor, flat)) return false;
            result = k;
            any = true;
            if (hasLeft) done.pop_back();
            // The result goes back without a store and so cannot be assigned to. With keepRight
            // off, "C1 = C2 = 5" gives C1 the value of C2 and then fails at the second =.
            done.push_back(Constant(k));
            // With keepRight the right operand stays in the text and becomes the next left
            // operand: "2 + 3 + 4" computes 5, then 3 + 4, and yields 7 instead of 9.
            i += (hasRight && !keepRight) ? 2 : 1;
        }
        tokens.swap(done);
    }
    return true;
}

int EvalFlatText(const std::string& text, cChara* actor) {
    std::vector<ExprToken> tokens;
    if (!Tokenize(text, actor, tokens)) return 0;
    int32_t result = 0;
    bool any = false;
    if (!Reduce(tokens, result, any, actor, text)) return 0;
    // The value is that of the last operation performed, kept apart from the tokens because
    // operands may be left over. Without an operator the last word counts, so "5 7" is 7, and an
    // empty text is 0.
    if (any) return result;
    return tokens.empty() ? 0 : tokens.back().m_nValue;
}

int EvalBracketsAt(const std::string& text, cChara* actor, int depth);

// The arguments of a call whose '(' is at open and ')' at close; false after an error.
bool EvalArgs(const std::string& w, size_t open, size_t close, cChara* actor, int depth, std::vector<int32_t>& values) {
    // Commas inside nested parentheses belong to the inner call: in "rand(1, rand(2, 3))" only the
    // first comma splits.
    int nest = 0;
    size_t start = open + 1;
    for (size_t i = open + 1; i <= close; ++i) {
        const char ch = w[i];
        if (ch == '(') ++nest;
        else if (ch == ')' && i != close) --nest;
        if ((ch == ',' && nest == 0) || i == close) {
            // An argument with no characters at all is skipped, so "rand(,5)" ends up with one
            // value and fails the count in the caller. One made of blanks is evaluated and gives
            // 0.
            if (i > start) {
                const int32_t v = EvalBracketsAt(MidStr(w, static_cast<int>(start), static_cast<int>(i - start)), actor,
                                                 depth + 1);
                if (s_bError) return false;
                values.push_back(v);
            }
            start = i + 1;
        }
    }
    return true;
}

int EvalBracketsAt(const std::string& text, cChara* actor, int depth) {
    // The text itself is depth 0 and each group or argument adds 1, so 256 nested levels pass and
    // the next is refused.
    if (depth > EXPR_MAX_DEPTH) {
        FailMalformed(text);
        return 0;
    }
    // A working copy, rewritten in place. Groups are evaluated from left to right before the rest
    // is tokenised, so the rest sees their assignments: "(C1 = 5) + C1" becomes "5 + C1" and gives
    // 10.
    std::string w = text;
    size_t wordStart = 0;
    size_t i = 0;
    while (i < w.size()) {
        const char ch = w[i];
        if (IsBlank(ch)) {
            wordStart = ++i;
            continue;
        }
        if (ch != '(') {
            ++i;
            continue;
        }
        // A parenthesis that starts a word is a group; one that follows other characters can only
        // be a call.
        if (i == wordStart) {
            const size_t close = MatchParen(w, i);
            if (close == std::string::npos) {
                Fail("\")\"が見つかりません！");
                return 0;
            }
            const int32_t v = EvalBracketsAt(MidStr(w, static_cast<int>(i + 1), static_cast<int>(close - i - 1)),
                                             actor, depth + 1);
            if (s_bError) return 0;
            w.replace(wordStart, close + 1 - wordStart, std::to_string(v));
            // Scanning resumes at the start of the inserted number, since the replacement changed
            // the length and the old index no longer fits. Each replacement removes a pair of
            // parentheses, so the loop ends.
            i = wordStart;
            continue;
        }
        const std::string name = w.substr(wordStart, i - wordStart);
        // After an unknown name the parenthesis is kept as part of the word, and the flat pass
        // decides what the word means.
        if (FindName(ExprFuncNames, name) < 0) {
            ++i;
            continue;
        }
        const size_t close = MatchParen(w, i);
        if (close == std::string::npos) {
            Fail("関数 " + name + " で\")\"が見つかりません！");
            return 0;
        }
        std::vector<int32_t> args;
        if (!EvalArgs(w, i, close, actor, depth, args)) return 0;
        if (args.size() != 2) {
            Fail("関数 " + name + " の引数が不正です！");
            return 0;
        }
        w.replace(wordStart, close + 1 - wordStart, std::to_string(RandRange(args[0], args[1])));
        i = wordStart;
    }
    return EvalFlatText(w, actor);
}

}  // namespace

int32_t ClampInt(int32_t value, int32_t min, int32_t max) { return value < min ? min : value > max ? max : value; }

std::string MidStr(const std::string& text, int start, int length) {
    if (start < 0) {
        // Only a real length is shortened; a negative one means the rest and must stay negative.
        // MidStr("abcdef", -2, 5) becomes start 0, length 3 and returns "abc".
        if (length >= 0) length = length + start < 0 ? 0 : length + start;
        start = 0;
    }
    // substr throws when the start lies past the end, so that case is answered here.
    if (static_cast<size_t>(start) >= text.size()) return std::string();
    if (length < 0) return text.substr(static_cast<size_t>(start));
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

int ExprHadError() { return s_bError; }

int EvalBrackets(const std::string& text, cChara* chara) { return EvalBracketsAt(text, chara, 0); }

int EvalFlat(const std::string& text, cChara* chara) { return EvalFlatText(text, chara); }

int RunCode(const std::string& code, cChara* chara) {
    s_bError = 0;
    // Values from before the run, kept so that the change can be shown once as a total, however
    // many assignments the code makes.
    int32_t hp = 0, sp = 0, maxHp = 0, maxSp = 0;
    if (chara) {
        hp = chara->m_nHp;
        sp = chara->m_nSp;
        maxHp = chara->m_Def.m_nMaxHp;
        maxSp = chara->m_Def.m_nMaxSp;
    }
    EvalBracketsAt(code, chara, 0);
    // The value of the code is discarded; only its assignments matter. After an error those
    // already made stay, but no change is shown.
    if (s_bError) return 0;
    if (chara) {
        // Nothing is shown when the maximum changed too, as the current value may then have moved
        // only through the clamp in AfterAssign.
        if (chara->m_nHp != hp && chara->m_Def.m_nMaxHp == maxHp) chara->ShowHpChange(chara->m_nHp - hp);
        if (chara->m_nSp != sp && chara->m_Def.m_nMaxSp == maxSp) chara->ShowSpChange(chara->m_nSp - sp);
    }
    return 1;
}
