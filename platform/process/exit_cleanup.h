#pragma once

// What the process must end and remove when it is told to stop (SIGINT,
// SIGTERM): the programs it started and the private folders it made. A
// process killed outright (SIGKILL) cannot clean up: its programs die with
// it by their parent-death signal, and the next start removes its folders
// (remove_orphaned_temp_folders in fs/fs.h).
namespace dova::platform {

// Kills the process group of every child of this process (each program
// run_program starts leads a group of its own) and removes this process's
// private folders in the system's temporary folder. Found, not noted: the
// plug-ins hold copies of the platform code of their own, so nothing
// noted in one module would be seen by another.
void end_children_and_remove_own_folders();

// From now on SIGINT and SIGTERM call end_children_and_remove_own_folders
// and end the process with 128 + the signal. The handler itself only wakes
// a thread that does the work, as little is safe inside a signal handler.
// Once per process; later calls do nothing. False when the handlers could
// not be set.
bool clean_up_on_termination_signals();

}  // namespace dova::platform
