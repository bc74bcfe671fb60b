// Entry point: the game folder and the command line, then the player's entry sequence.
#include "app/App.h"
#include "platform/MessageBox.h"

int main(int argc, char** argv) {
    // This program is also the player's box helper, `player-box`, when a player starts it again as one.
    platform::RunBoxHelperIfStartedAsOne(argc, argv);
    return PlayerMain(argc, argv);
}
