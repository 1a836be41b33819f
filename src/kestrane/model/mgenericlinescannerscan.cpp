/*
 * Defines an acquisition whose one cell is a placeholder with a single choice. It still has the
 * full set of copying and storing methods, so it can be created, duplicated and archived through
 * an MEntity pointer.
 */
#include "kestrane/model/mgenericlinescannerscan.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/modeltext.h"

using ModelText::Tr;

IMPLEMENT_SERIAL(MGenericLineScannerScan, MAcquisition, 0)

namespace {

constexpr BYTE kGenericLineScannerScanVersion = 0;

} // namespace

MGenericLineScannerScan::MGenericLineScannerScan() : noSettings(Tr("No Settings"), 0, 0) {
    noSettings.SetOptions({Tr("No Settings")});
    SetTypeName(QStringLiteral("Line Scanner Scan"));
    name = GetTypeName();
    m_imageIndex = 10;
    m_acmode = 19;
}

// Delegating to the default constructor sets the option list, image index and mode before the
// assignment, which names only the base part and the cell.
MGenericLineScannerScan::MGenericLineScannerScan(const MGenericLineScannerScan& other)
    : MGenericLineScannerScan() {
    *this = other;
}

MGenericLineScannerScan::~MGenericLineScannerScan() = default;

MGenericLineScannerScan& MGenericLineScannerScan::operator=(const MGenericLineScannerScan& other) {
    if (this == &other)
        return *this;
    MAcquisition::operator=(other);
    noSettings = other.noSettings;
    return *this;
}

MGenericLineScannerScan& MGenericLineScannerScan::operator=(const MEntity& other) {
    return *this = SourceOf<MGenericLineScannerScan>(other);
}

MGenericLineScannerScan* MGenericLineScannerScan::MakeNew() const {
    return new MGenericLineScannerScan;
}

MGenericLineScannerScan* MGenericLineScannerScan::MakeNewCopy() const {
    return new MGenericLineScannerScan(*this);
}

void MGenericLineScannerScan::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    // The returned version is not used, because the layout does not vary with it. The call must
    // stay all the same: it handles the byte that stands ahead of noSettings in the record.
    record.Version(kGenericLineScannerScanVersion);
    record.Cell(noSettings);
}
