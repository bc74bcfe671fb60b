// Entry point: the game folder and the command line, then the player's entry sequence.
#include "app/App.h"
#include "platform/MessageBox.h"

int main(int argc, char** argv) {
    // This program is also the player's box helper, `player-box` (platform/MessageBox.h): forked at the
    // start, or started again as a new program by a player that lost it, which then runs only the helper.
    platform::RunBoxHelperIfStartedAsOne(argc, argv);
    return PlayerMain(argc, argv);
}
