// The TP-Link start-settings file on arbitrary bytes, read through the start
// tool's own load: a file is read whole or changes nothing; what was read,
// saved again by the tool, reads back the same; and what follows the record
// in the file changes nothing of what is read.
#include "fuzzapp.h"
#include "fuzzrecord.h"
#include "fuzztarget.h"
#include "kestrane/drivers/tplink/cststarttracker.h"

#include <QByteArray>
#include <QDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QString path;

// A tool that holds other values than a fresh one, so a file that changes
// anything shows.
void HoldSettings(CSTStartTracker& tool) {
    tool.mdbPath = QStringLiteral("before.mdb");
    tool.pgmPath = QStringLiteral("before.pgm");
    tool.adapter = 3;
    tool.controllers = {7};
}

// What such a tool holds after loading a file of these bytes.
QByteArray Loaded(const QByteArray& bytes) {
    FuzzApp::WriteFile(path, bytes);
    CSTStartTracker tool;
    HoldSettings(tool);
    tool.LoadSettings(path);
    return FuzzRecord::Stored(tool);
}

// The record the bytes hold, read straight from them; empty when refused.
QByteArray Record(const QByteArray& bytes) {
    CSTStartTracker tool;
    return FuzzRecord::Read(bytes, tool) ? FuzzRecord::Stored(tool) : QByteArray();
}

void Check(bool holds) {
    if (!holds)
        std::abort();
}

} // namespace

FUZZ_INITIALIZE(TpStartSettingsFuzz) {
    FuzzApp::Start(argc, argv);
    path = QDir(FuzzApp::DataRoot()).filePath(QStringLiteral("StartSettings.bin"));
    return 0;
}

FUZZ_TEST_ONE_INPUT(TpStartSettingsFuzz) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QByteArray before = [] {
        CSTStartTracker tool;
        HoldSettings(tool);
        return FuzzRecord::Stored(tool);
    }();
    const QByteArray record = Record(bytes);
    const QByteArray read = Loaded(bytes);
    if (record.isEmpty()) {
        Check(read == before);
        return 0;
    }
    // Read whole: saved again it reads back the same, and bytes after the
    // record change nothing.
    Check(read == record);
    Check(Loaded(read) == read);
    Check(Loaded(bytes + QByteArray(16, '\xA5')) == read);
    return 0;
}
