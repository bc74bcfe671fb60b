// The small integer language of the code-execution command: blank-separated operands and
// operators, parenthesised groups, the function rand, and assignments to statuses, variables, flow
// variables and system values, each clamped to its target's range.
//
// Everything runs on the thread that steps the flows, against the running play (g_pScenePlay), its
// current flow variables and the acting character. Errors show their message box (an empty target
// slot is silent), leave the assignments already made, and make RunCode return 0.
#pragma once
#include <cstdint>
#include <string>

class cChara;

// Groups nest at most this deep (parentheses and function arguments alike); deeper text is an
// expression error rather than a stack overflow.
constexpr int EXPR_MAX_DEPTH = 256;

// 1, or 0 after an error. Shows the HP and SP change the code made on the acting character.
int RunCode(const std::string& code, cChara* chara);
// Expands groups and rand calls, then evaluates the rest flat.
int EvalBrackets(const std::string& text, cChara* chara);
// Evaluates a text without groups.
int EvalFlat(const std::string& text, cChara* chara);
// The error flag of the last evaluation.
int ExprHadError();

// The substring: a negative start shortens the length by that much and starts at 0, a start past
// the end gives the empty string, a length of -1 or past the end takes the rest.
std::string MidStr(const std::string& text, int start, int length);
int32_t ClampInt(int32_t value, int32_t min, int32_t max);
