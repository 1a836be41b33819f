#include "ulvo/recordversion.h"

namespace UlvoRecord {

BYTE ReadVersion(CArchive& ar, BYTE newest, const char* recordName) {
    BYTE version = 0;
    ar >> version;
    if (version > newest)
        throw CArchiveException(CArchiveException::badSchema,
                                QString::asprintf("%s record version %d is newer than %d",
                                                  recordName, version, newest));
    return version;
}

} // namespace UlvoRecord
