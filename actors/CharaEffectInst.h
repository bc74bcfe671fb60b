// The character effect running on a character. Its run-time values come with the effect instances
// of the play; a character only clears it and starts it at set-up.
#pragma once
#include <cstdint>

class cCharaEffectInst {
public:
    void Clear() {}
    // Starts CharaEffect database entry n with the definition's two parameters.
    void Start(int n, int8_t param1, uint8_t param2);
};
