#pragma once
// The user-interface thread's quit message. Once posted, running modal
// dialogs end as cancelled and a later DoModal returns at once; the
// program's own loop watches QuitMessagePosted and ends with the code.
// Tests observe it and reset it.
void PostQuitMessage(int exitCode);

// Whether the quit message was posted since the last reset.
bool QuitMessagePosted();
// The code of the last quit message, 0 when none was posted.
int QuitMessageExitCode();
// Forgets a posted quit message.
void ResetQuitMessage();
