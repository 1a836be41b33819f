#pragma once
// Whole-file archives of one object. Paths may be Windows paths under
// "C:\Vexlar Data"; they are mapped into the data root.
#include <QString>

class CObject;

namespace UlvoSerialize {

enum WriteResult { WriteCannotOpen = 0, WriteOk = 1, WriteError = 2 };
enum ReadResult { ReadCannotOpen = 0, ReadOk = 1, ReadIncompatible = 2 };

// Writes the object's record (its Serialize, no object header) to the file.
// The bytes go to a temporary file that replaces the old one only when
// everything was written, so a failure never destroys an existing file.
// Answers WriteCannotOpen, WriteError or WriteOk; on a failure *reason
// (when given) says why, with the system's own words where the system failed.
int WriteUsingSerialize(const QString& path, CObject& object, QString* reason = nullptr);

// Fills the existing object from the file with its Serialize. Answers
// ReadIncompatible when the archive cannot be read by these classes (the
// object may then hold part of the file), ReadCannotOpen when the file
// cannot be opened, ReadOk when read. *cut (when given) tells whether the
// file ended inside a record or a string or count ran past its end: a
// damaged or incomplete file.
int ReadUsingSerialize(const QString& path, CObject* object, bool* cut = nullptr);

// A free path beside the given one: "<stem>_<n>.<suffix>" with n from 1 to
// 9999, in the same form (Windows or not) as the path given. Non-zero with
// newPath set when one was found.
int MakeUniquePath(const QString& path, QString& newPath);

} // namespace UlvoSerialize
