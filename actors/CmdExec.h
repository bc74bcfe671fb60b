// Command executors: what the database records rely on.
#pragma once

class cChara;
class cCmdRun;

// Shows the picture database entry given by the command, loading its file.
int ExecPicture(cChara* owner, cCmdRun* run);
