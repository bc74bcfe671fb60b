// The game's screen, in dots, whatever the window's zoom: the frames the game draws, the dialogs laid
// over them and the window's first client area all have this size.
#pragma once

constexpr int SCREEN_WIDTH = 640, SCREEN_HEIGHT = 480;
constexpr int SCREEN_CENTRE_X = SCREEN_WIDTH / 2, SCREEN_CENTRE_Y = SCREEN_HEIGHT / 2;
