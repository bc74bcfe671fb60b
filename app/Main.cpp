// Entry point: the game folder and the command line, then the player's entry sequence.
#include "app/App.h"

int main(int argc, char** argv) { return PlayerMain(argc, argv); }
