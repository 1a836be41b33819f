/*
 * Builds, blanks and stores one remote reset position. Both branches of Serialize must keep one
 * field order, with the position and text lines ahead of the version byte. Loading fills a copy
 * and assigns it only after the last read.
 */
#include "kestrane/base/remoteifmreset.h"

#include "framework/archive.h"
#include "ulvo/ulvolang.h"

IMPLEMENT_SERIAL(RemoteIFMReset, CObject, 0)

namespace {
constexpr BYTE kRecordVersion = 1;
} // namespace

RemoteIFMReset::RemoteIFMReset() {
    SetBlank();
}

RemoteIFMReset::RemoteIFMReset(const QString& nameValue, const QString& retroNameValue,
                               const Vector& positionValue, const QString& notesValue,
                               DWORD indexValue)
    : name(nameValue), retroName(retroNameValue), position(positionValue), set(true),
      notes(notesValue), index(indexValue) {}

RemoteIFMReset* RemoteIFMReset::MakeNewCopy() const {
    return new RemoteIFMReset(*this);
}

void RemoteIFMReset::SetBlank() {
    // The text is translated when the entry is blanked, so test set, not the name, to recognise a
    // blank entry.
    name = UlvoLang.Translate(QStringLiteral("None Set"));
    retroName.clear();
    notes.clear();
    position = Vector();
    set = false;
    index = kNoIndex;
}

void RemoteIFMReset::Debug() const {
    position.Debug(name);
}

void RemoteIFMReset::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        position.Serialize(ar);
        ar.SerializeStrings(textLines);
        ar << kRecordVersion << name << notes << set << std::uint32_t(index) << retroName;
        return;
    }
    // Read into a copy, so a record that ends early changes nothing; fields
    // an older record lacks keep what they held.
    RemoteIFMReset loaded(*this);
    loaded.position.Serialize(ar);
    ar.SerializeStrings(loaded.textLines);
    BYTE version = 0;
    // Read through a 32-bit variable to match the width written; kNoIndex comes back as
    // 0xFFFFFFFF.
    std::uint32_t storedIndex = 0;
    ar >> version >> loaded.name >> loaded.notes >> loaded.set >> storedIndex;
    loaded.index = storedIndex;
    if (version != 0)
        ar >> loaded.retroName;
    *this = loaded;
}
