#pragma once
// What every driver that hands its tracker to the maker's Tracker Pilot
// shares: the program's path from the settings that stand for the
// registry, the texts of the wizards' result codes, and addresses opened in
// the desktop's browser.
#include <QString>
#include <QtGlobal>

enum class TrackerPilotPathRead { noKey, noValue, found };

// Reads "ApplicationPathAndFilename" under the key. A key without any entry
// counts as missing; a path that does not fit a buffer of bufferChars
// characters (with its terminator) counts as a missing value. The path is
// written only when found.
TrackerPilotPathRead ReadTrackerPilotPath(const char* key, qsizetype bufferChars, QString& path);

// The translated text of a wizard's result code; codes the wizards do not
// know share one text.
QString TrackerPilotWizardResultText(int code);

// Through the desktop's URL opener only; false for an empty address or when
// nothing could open it.
bool OpenAddressInBrowser(const QString& address);
