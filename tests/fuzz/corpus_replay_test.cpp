// Every file of every fuzz target's corpus, run through the target's own
// entry as the fuzzer runs it: the cases a target once found, and the ones
// that reach its paths, stay checked in every test run. A target stops the
// program when a property fails; the file that did it is named first.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <unistd.h>

namespace {

using Entry = int (*)(const std::uint8_t*, std::size_t);
using Initialize = int (*)(int*, char***);

} // namespace

// Joins the target's name to the fixed ending, so EsFramingFuzz declares
// EsFramingFuzzTestOneInput. Names of their own let all targets be linked into one program. The
// semicolon is part of the macro, so its uses carry none.
#define FUZZ_ENTRY(target) int target##TestOneInput(const std::uint8_t*, std::size_t);
#define FUZZ_ENTRY_WITH_INITIALIZE(target)                                                         \
    FUZZ_ENTRY(target)                                                                             \
    int target##Initialize(int*, char***);
// These declarations stand outside the unnamed namespaces on purpose: inside one they would
// declare functions local to this file and not the targets' own.
FUZZ_ENTRY(EsFramingFuzz)
FUZZ_ENTRY(EsReceiverFuzz)
FUZZ_ENTRY(GeoComRepliesFuzz)
FUZZ_ENTRY(HostFrameFuzz)
FUZZ_ENTRY(NamedParameterSetFuzz)
FUZZ_ENTRY(NetBiosFramingFuzz)
FUZZ_ENTRY(PolarLineFuzz)
FUZZ_ENTRY(RdsCodecFuzz)
FUZZ_ENTRY(ScanFileFuzz)
FUZZ_ENTRY(SerialLinesFuzz)
FUZZ_ENTRY(TpLinkRepliesFuzz)
FUZZ_ENTRY(UdpDatagramFuzz)
FUZZ_ENTRY(WeatherRepliesFuzz)
FUZZ_ENTRY_WITH_INITIALIZE(ProfileStoreFuzz)
FUZZ_ENTRY_WITH_INITIALIZE(SettingsArchiveFuzz)
FUZZ_ENTRY_WITH_INITIALIZE(TpStartSettingsFuzz)
FUZZ_ENTRY_WITH_INITIALIZE(SerialSocketFuzz)
FUZZ_ENTRY_WITH_INITIALIZE(GeoComLinkFuzz)

namespace {

struct Target {
    const char* corpus; // its folder under fuzz/corpus
    Entry entry;
    // Null for a target with nothing to set up; the test looks before it calls.
    Initialize initialize;
};

// A new target needs a declaration above and a row here, and its folder must hold at least one
// file, since the test fails on an empty one.
const Target kTargets[] = {
    {"esframing", EsFramingFuzzTestOneInput, nullptr},
    {"esreceiver", EsReceiverFuzzTestOneInput, nullptr},
    {"geocomreplies", GeoComRepliesFuzzTestOneInput, nullptr},
    {"hostframe", HostFrameFuzzTestOneInput, nullptr},
    {"namedparameterset", NamedParameterSetFuzzTestOneInput, nullptr},
    {"netbiosframing", NetBiosFramingFuzzTestOneInput, nullptr},
    {"polarline", PolarLineFuzzTestOneInput, nullptr},
    {"rdscodec", RdsCodecFuzzTestOneInput, nullptr},
    {"scanfile", ScanFileFuzzTestOneInput, nullptr},
    {"seriallines", SerialLinesFuzzTestOneInput, nullptr},
    {"tplinkreplies", TpLinkRepliesFuzzTestOneInput, nullptr},
    {"udpdatagram", UdpDatagramFuzzTestOneInput, nullptr},
    {"weatherreplies", WeatherRepliesFuzzTestOneInput, nullptr},
    {"profilestore", ProfileStoreFuzzTestOneInput, ProfileStoreFuzzInitialize},
    {"settingsarchive", SettingsArchiveFuzzTestOneInput, SettingsArchiveFuzzInitialize},
    {"tpstartsettings", TpStartSettingsFuzzTestOneInput, TpStartSettingsFuzzInitialize},
    {"serialsocket", SerialSocketFuzzTestOneInput, SerialSocketFuzzInitialize},
    {"geocomlink", GeoComLinkFuzzTestOneInput, GeoComLinkFuzzInitialize},
};

// GoogleTest finds this through the argument's namespace and prints the folder name instead of the
// raw bytes of the struct.
void PrintTo(const Target& target, std::ostream* out) {
    *out << target.corpus;
}

// The corpus file being run, for the report of a target that aborts.
char runningFile[4096];

// Runs as a signal handler in a program that is already aborting, so it keeps to write and plain
// memory; streams or allocation could deadlock or fail there.
void NameRunningFile(int) {
    static const char kPrefix[] = "\nThe fuzz target stopped on the corpus file ";
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, kPrefix, sizeof kPrefix - 1);
    written = write(STDERR_FILENO, runningFile, std::strlen(runningFile));
    written = write(STDERR_FILENO, "\n", 1);
    // With the default action back in place, the abort goes on to end the program once this
    // returns.
    std::signal(SIGABRT, SIG_DFL);
}

class CorpusReplay : public ::testing::TestWithParam<Target> {};

} // namespace

TEST_P(CorpusReplay, EveryFileRunsThroughTheTargetsEntry) {
    const Target& target = GetParam();
    if (target.initialize) {
        // The argument list needs writable characters and a closing null pointer, as main would
        // get them. The count leaves the null out.
        char name[] = "test_fuzz";
        char* arguments[] = {name, nullptr};
        int count = 1;
        // The initializer takes the address of the list and may point it elsewhere; an array could
        // not be changed that way.
        char** list = arguments;
        target.initialize(&count, &list);
    }
    const QDir folder(QStringLiteral(VEXLAR_FUZZ_CORPUS "/") + QLatin1String(target.corpus));
    // Sorted by name, so the files run in the same order every time.
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    // A missing folder also gives an empty list; without this check the test would pass having run
    // nothing.
    ASSERT_FALSE(files.isEmpty()) << folder.path().toStdString();
    std::signal(SIGABRT, NameRunningFile);
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        const QByteArray path = file.fileName().toLocal8Bit();
        // Set before the entry is called, as the handler can only read it. At most 4095 bytes are
        // copied, so the last byte keeps the zero it has from static storage, and the padding of
        // strncpy wipes the rest of a longer earlier path.
        std::strncpy(runningFile, path.constData(), sizeof runningFile - 1);
        EXPECT_EQ(target.entry(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                               std::size_t(bytes.size())),
                  0)
            << name.toStdString();
    }
    // Taken out again so that an abort in a later test is not blamed on the last corpus file.
    std::signal(SIGABRT, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             // Becomes part of the test's name, so a folder name has to be unique
                             // and made of characters GoogleTest accepts there; the present ones
                             // are all lower-case letters.
                             return std::string(info.param.corpus);
                         });
