#pragma once
// The port settings record that the serial instrument and the serial weather
// station share: version byte 0, port, baud (16 bits), data bits, parity,
// stop bits.
#include "framework/archive.h"
#include "framework/types.h"

// Reads into temporaries first, so a record cut short leaves the settings as
// they were.
template <class Settings> void SerializeSerialPortFields(CArchive& ar, Settings& settings) {
    if (ar.IsStoring()) {
        ar << BYTE(0) << settings.portNumber << settings.baudRate << settings.dataBits
           << settings.parity << settings.stopBits;
        return;
    }
    BYTE version = 0;
    BYTE port = 0;
    WORD baud = 0;
    BYTE data = 0;
    BYTE parity = 0;
    BYTE stop = 0;
    ar >> version >> port >> baud >> data >> parity >> stop;
    settings.portNumber = port;
    settings.baudRate = baud;
    settings.dataBits = data;
    settings.parity = parity;
    settings.stopBits = stop;
}
