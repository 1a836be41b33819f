#pragma once
// A font as the drawing code describes it. The height is in pixels: negative
// gives the character height, positive the cell height, 0 a default size.
// The weight runs from 0 (any) over 400 (normal) to 1000; the byte fields
// are switches (0 off) or the platform's own choices, kept as given.
#include "framework/types.h"

#include <QString>

struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    QString lfFaceName;

    bool operator==(const LOGFONT&) const = default;
};
