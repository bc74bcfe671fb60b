// The gameplay random generator: the sequence of the Windows C runtime's rand, one state per
// thread starting at seed 1, so replays reproduce.
#pragma once

constexpr int RAND_MAX_GAME = 0x7FFF;

void Srand(unsigned seed);
int Rand();
// The calling thread's generator state (what the next Rand starts from), for the play-state hash.
unsigned RandState();
