// Command executors: what the database records and the flow set-up rely on.
#pragma once

class cChara;
class cCmdRun;

// Shows the picture database entry given by the command, loading its file.
int ExecPicture(cChara* owner, cCmdRun* run);
// The speed (or time) of a movement command whose time mode derives it from the other two.
void MoveSpeedFromTime(cCmdRun& run, cChara& chara);
