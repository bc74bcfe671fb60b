// Test programs run headless whoever starts them: SDL's dummy drivers unless the caller chose others,
// and they know the build folder (the player and golden images live there) and the source tree.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("PLAYER_BUILD_DIR", PLAYER_BUILD_DIR_DEFAULT, 0);
    setenv("PLAYER_SOURCE_DIR", PLAYER_SOURCE_DIR_DEFAULT, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
