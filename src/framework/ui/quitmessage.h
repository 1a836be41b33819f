#pragma once
// The user-interface thread's quit message. Once posted, running modal
// dialogs end as cancelled, a later DoModal returns at once and the main
// event loop exits with the code. Tests observe it and reset it.
void PostQuitMessage(int exitCode);

// Whether the quit message was posted since the last reset.
bool QuitMessagePosted();
// The code of the last quit message, 0 when none was posted.
int QuitMessageExitCode();
// Forgets a posted quit message.
void ResetQuitMessage();
