#pragma once
// Text to the system clipboard.
#include <QString>

// False when there is no clipboard to take it (no application yet).
bool CopyToClipboard(const QString& text);
