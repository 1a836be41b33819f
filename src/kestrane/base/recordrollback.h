#pragma once
// Loading a settings record all or nothing.
#include <functional>

class CArchive;

// Writes the record with store, or reads it with load. When a record read
// ends early or fails its checks, what store wrote of the object before is
// loaded back, so the object is as it was, and the error goes on to the
// caller.
void SerializeAllOrNothing(CArchive& ar, const std::function<void(CArchive&)>& store,
                           const std::function<void(CArchive&)>& load);
