#include "ulvo/serializelogfont.h"

#include "framework/archive.h"
#include "ulvo/recordversion.h"

namespace {
constexpr BYTE kLogFontVersion = 1;
} // namespace

void SerializeLOGFONT(CArchive& ar, LOGFONT& font) {
    if (ar.IsStoring()) {
        ar << kLogFontVersion << font.lfHeight << font.lfWidth << font.lfEscapement
           << font.lfOrientation << font.lfWeight << font.lfItalic << font.lfUnderline
           << font.lfStrikeOut << font.lfCharSet << font.lfOutPrecision << font.lfClipPrecision
           << font.lfQuality << font.lfPitchAndFamily << font.lfFaceName;
        return;
    }
    UlvoRecord::ReadVersion(ar, kLogFontVersion, "LOGFONT");
    LOGFONT loaded;
    ar >> loaded.lfHeight >> loaded.lfWidth >> loaded.lfEscapement >> loaded.lfOrientation >>
        loaded.lfWeight >> loaded.lfItalic >> loaded.lfUnderline >> loaded.lfStrikeOut >>
        loaded.lfCharSet >> loaded.lfOutPrecision >> loaded.lfClipPrecision >> loaded.lfQuality >>
        loaded.lfPitchAndFamily >> loaded.lfFaceName;
    font = loaded;
}
