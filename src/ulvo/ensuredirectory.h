#pragma once
#include <QString>

// Creates the folder and any missing parents. A Windows path under
// "C:\Vexlar Data" is mapped into the data root first. True when the folder
// exists afterwards.
bool EnsureDirectoryExists(const QString& directory);
