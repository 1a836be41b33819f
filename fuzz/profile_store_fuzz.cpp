// The profile store's record on arbitrary bytes: it is read whole or refused
// with an archive exception that leaves the store as it was, and a record
// that was read, written again, reads back to the same bytes.
#include "fuzzapp.h"
#include "fuzzrecord.h"
#include "fuzztarget.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using FuzzRecord::Read;
using FuzzRecord::Stored;

FUZZ_INITIALIZE(ProfileStoreFuzz) {
    FuzzApp::Start(argc, argv);
    return 0;
}

FUZZ_TEST_ONE_INPUT(ProfileStoreFuzz) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    MeasProfileWrapper store;
    const QByteArray fresh = Stored(store);
    if (!Read(bytes, store)) {
        if (Stored(store) != fresh)
            std::abort();
        return 0;
    }
    const QByteArray written = Stored(store);
    MeasProfileWrapper again;
    if (!Read(written, again) || Stored(again) != written)
        std::abort();
    return 0;
}
