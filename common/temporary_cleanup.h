// Temporaries and child processes that must not outlive the process: while one
// is registered, SIGINT, SIGTERM and SIGHUP end the children (killed and waited
// for) and remove the temporaries first, then end the process with the signal's
// default action, so its exit status is the usual one.
#pragma once

#include <sys/types.h>

// Registers the temporary at path (a copy is kept in a fixed buffer that the
// signal handler can read); returns its slot, or -1 when the path does not fit
// or every slot is taken (the temporary then goes unguarded).
int guardTemporary(const char* path);

// The temporary of slot was renamed or removed; -1 is ignored.
void releaseTemporary(int slot);

// Registers the child process pid; returns its slot, or -1 when every slot is
// taken (the child then goes unguarded).
int guardChildProcess(pid_t pid);

// The child of slot was waited for; -1 is ignored.
void releaseChildProcess(int slot);
