#pragma once
// The station's file formats without a port and without state: the
// hexadecimal text of one transfer block, and the PTS point files the
// scan-data kit writes.
#include <QByteArray>
#include <QList>
#include <QString>

namespace ScanFileCodec {

// One block as the station sends it: two hexadecimal digits per byte.
// False for an odd number of digits, any character that is not a
// hexadecimal digit (a comma among them), leaving `bytes` empty.
bool DecodeHexBlock(const QString& text, QByteArray& bytes);

struct PtsPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    int intensity = 0;
};

// Reads a PTS file's text, skipping every line that holds any of the
// comment characters, wherever they stand: the first line that is neither
// blank nor a comment holds the expected count, every further one with at least x, y and
// z is a point (a missing intensity repeats the one before). True when there
// are points and as many as the header says.
bool ReadPts(const QByteArray& text, const QString& commentCharacters, QList<PtsPoint>& points);

// The grey of an intensity from -2048 to 2047, from 0 to 255.
int GreyOfIntensity(int intensity);

} // namespace ScanFileCodec
