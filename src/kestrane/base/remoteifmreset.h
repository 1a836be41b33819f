#pragma once
// A remote reset position: a point of the work area, measured once with a
// valid distance, where the interferometer can take its distance again after
// the beam broke. Positions are metres.
#include "framework/object.h"
#include "framework/types.h"
#include "ulvo/vector.h"

#include <QString>
#include <QStringList>

class RemoteIFMReset : public CObject {
    DECLARE_SERIAL(RemoteIFMReset)
public:
    static constexpr DWORD kNoIndex = 0xFFFFFFFF;

    // A blank entry (SetBlank).
    RemoteIFMReset();
    // A defined position (marked set) with no text lines.
    RemoteIFMReset(const QString& name, const QString& retroName, const Vector& position,
                   const QString& notes, DWORD index);
    RemoteIFMReset(const RemoteIFMReset& other) = default;
    // Copies every field, the text lines included.
    RemoteIFMReset& operator=(const RemoteIFMReset& other) = default;
    ~RemoteIFMReset() override = default;

    // The caller owns the copy.
    RemoteIFMReset* MakeNewCopy() const;
    // Name "None Set" (translated), no retro name or notes, position zero,
    // not set, no index; the text lines stay.
    void SetBlank();
    void Debug() const;

    // Record: position, text lines, version byte (1), name, notes, set,
    // index, retro name (absent in version 0, which keeps the retro name
    // held before).
    void Serialize(CArchive& ar) override;

    QString name;
    QString retroName; // the reflector used at the position
    Vector position;
    bool set = false;
    QString notes;
    DWORD index = kNoIndex;
    QStringList textLines;
};
