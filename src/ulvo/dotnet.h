#pragma once
// The installed .NET versions, asked before a tracker whose automation layer
// needs .NET is chosen. This build runs no .NET and reads nothing from the
// computer: the answer is fixed, the one version that layer was written
// for, so the requirement always holds.
#include <QStringList>

// The installed versions as texts, newest last ("4.8").
QStringList GetInstalledDotNetVersions();
