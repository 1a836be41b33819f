#pragma once
// The start tool of the LT and LTD trackers: the tracker program and the
// calibration database it loads into the controller over a session of its
// own, and what it learned of the network. Its record travels in the
// start-settings file and inside the driver's settings. It runs on the
// user-interface thread; its acknowledgement receives block that thread,
// each for at most its session's receive time-out, so a controller that
// keeps its session but never answers holds it only for a bounded time.
#include "framework/object.h"
#include "kestrane/drivers/tplink/netbiossession.h"

#include <QByteArray>
#include <QString>
#include <QVector>

class CSTMDBCalParams;

class CSTStartTracker : public CObject {
    DECLARE_SERIAL(CSTStartTracker)
public:
    // A block of the program as the controller takes it.
    static constexpr int kBlockSize = 256;
    // An acknowledgement receive gives up after this many failed tries or
    // this much clock time.
    static constexpr int kReceiveTries = 8;
    static constexpr quint32 kReceiveTimeOutMs = 5000;
    // The receive time-out of the tool's session, in NetBIOS units of half a
    // second: one receive that gets nothing returns after it.
    static constexpr BYTE kReceiveTimeOutUnits = 1;

    CSTStartTracker();
    // Hangs up the tool's session.
    ~CSTStartTracker() override;

    // Version byte 0 (read and ignored), MDB path, PGM path, adapter byte,
    // the controllers as a word array.
    void Serialize(CArchive& ar) override;

    // Announces the program with "C_BOOT" and sends it in 256-byte blocks,
    // the last one filled with zeros.
    virtual int Boot();
    // The three pages, each answered by an acknowledgement.
    virtual int SendCalibrationPages(const CSTMDBCalParams* parameters);
    // Reads the calibration from the database and sends it.
    virtual int SendCalibration();
    // The whole program file; the program size.
    virtual int LoadProgram(QByteArray& program);
    virtual int Connect(BYTE adapterNumber, int controller);
    virtual void Disconnect();
    // Sends the text, then receives into the buffer.
    virtual int SendAndReceive(const QString& text, char* buffer, int length);
    virtual int SendAndReceiveText(const QString& text, QString& reply);
    // The text's characters as bytes, then a 0 byte.
    virtual int SendText(const QString& text);
    virtual int ResetAdapterScan();
    // Controllers 1 to 4 on adapter 0; 1 at the first that answers.
    virtual int ScanControllers();
    virtual void ClearControllers();

    // An open session counts as success.
    int Open();
    // Calls the controller the scan connected to again, as a controller that
    // booted dropped the session.
    bool Reconnect();
    // Sends "C_INIT".
    int Initialize();
    // Hangs up the tool's session, keeping the adapter and the controllers
    // the scan found.
    void HangUp();
    // A file that cannot be opened or read whole changes nothing.
    void LoadSettings(const QString& path);
    // Written to a temporary file that replaces the old one.
    void SaveSettings(const QString& path);

    QString mdbPath;
    QString pgmPath;
    NetBiosSession session;
    BYTE adapter = 0;
    QVector<quint16> controllers;
    qint32 connected = 0;
    qint32 programSize = 0;

private:
    BYTE Send(const QByteArray& bytes);
    // Receives until one receive succeeds or fills the length, within the
    // tries and the time; false when it gave up.
    bool Receive(char* buffer, int length);
};
