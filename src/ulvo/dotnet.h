#pragma once
// The .NET versions a tracker's automation layer may ask for. The automation
// layers that stood on .NET are our own here (src/vendor), built with the
// system, so the answer is the one version they stand in for.
#include <QStringList>

// The installed versions as texts, newest last ("4.8").
QStringList GetInstalledDotNetVersions();
