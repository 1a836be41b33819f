#pragma once
// The description lines of the acquisition in use, as every point sent to
// the host carries them. They are made again only when something they are
// made from changes: the stored acquisition (its whole record and the values
// the store corrects in its copies), the active target's reflector, what the
// tracker can sample on, the language or the units. While the profile editor
// is open the lines are made for every point from the editor's values.
#include <QByteArray>
#include <QStringList>

class MeasProfileWrapper;

class AcquisitionDescription {
public:
    AcquisitionDescription() = default;
    AcquisitionDescription(const AcquisitionDescription&) = delete;
    AcquisitionDescription& operator=(const AcquisitionDescription&) = delete;

    // Appends the lines of the store's acquisition in use; false when it
    // does not describe itself or there is none.
    bool AppendTo(MeasProfileWrapper& store, QStringList& notes);

private:
    // Writes what the lines are made from into the key; false when
    // they cannot be kept (editor open, no complete current profile).
    bool WriteKey(MeasProfileWrapper& store);

    QByteArray m_keyBytes;
    QByteArray m_describedKey;
    QStringList m_lines;
    bool m_describes = false;
};
