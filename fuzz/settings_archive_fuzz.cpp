// The settings file "VX_*_TkrSettings.bin" on arbitrary bytes, read as the
// program reads it at start-up and at a tracker restart: through the
// settings reader into the instrument object. A file is read whole or
// refused, and a refused file leaves every part the file holds as it was
// (the instrument object's fields, the tracker service, both profile
// stores, the function keys and the remotes, compared as the program writes
// them). A file that was read, written again, reads back to the same bytes.
// Each input starts from the state of a fresh program.
#include "fuzzapp.h"
#include "fuzzrecord.h"
#include "fuzztarget.h"
#include "ulvo/ulvoserialize.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/vxtracker.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Program {
    CVantorelApp app;
    QString path;
    QByteArray fresh;
};

Program* program = nullptr;

VXTracker& Tracker() {
    return *program->app.GetInstrumentObject();
}

QByteArray Written() {
    return FuzzRecord::Stored(Tracker());
}

bool Read(const QByteArray& bytes) {
    FuzzApp::WriteFile(program->path, bytes);
    return UlvoSerialize::ReadUsingSerialize(program->path, &Tracker()) == UlvoSerialize::ReadOk;
}

void Check(bool holds) {
    if (!holds)
        std::abort();
}

} // namespace

FUZZ_INITIALIZE(SettingsArchiveFuzz) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    FuzzApp::Start<QApplication>(argc, argv);
    if (!program)
        program = new Program;
    program->path = QDir(FuzzApp::DataRoot()).filePath(QStringLiteral("VX_Fuzz_TkrSettings.bin"));
    program->fresh = Written();
    return 0;
}

FUZZ_TEST_ONE_INPUT(SettingsArchiveFuzz) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!Read(bytes)) {
        Check(Written() == program->fresh);
        return 0;
    }
    const QByteArray written = Written();
    Check(Read(written) && Written() == written);
    // Back to the fresh program for the next input.
    Check(Read(program->fresh) && Written() == program->fresh);
    return 0;
}
