/*
 * Owns a list of heap records and turns it into arrays of vectors, transforms or time stamps. New
 * records come in through the two locking AddPt forms, which end in Store, while HandOffData moves
 * the pointers themselves. Clear and ShaveData delete records, so a pointer from GetAt is valid
 * only while its record stays in a set. Apart from those AddPt forms, only
 * MakeVectorArrayVXDHVInches takes the lock itself.
 */
#include "kestrane/base/tkrdataset.h"

#include "kestrane/base/units.h"

#include <QMutexLocker>
#include <memory>
#include <new>

TkrDataSet::TkrDataSet(const TkrDataSet& other) : CObject() {
    *this = other;
}

TkrDataSet::~TkrDataSet() {
    Clear();
}

void TkrDataSet::Serialize(CArchive&) {}

bool TkrDataSet::ShaveData(std::int64_t n) {
    if (n < 1)
        return true;
    // At least one record must remain: with 5 records, n = 4 leaves the oldest, and n = 5 is
    // refused before anything is deleted.
    if (n >= m_records.size())
        return false;
    for (std::int64_t i = 0; i < n; ++i)
        delete m_records.takeLast();
    return true;
}

TkrDataSet& TkrDataSet::operator=(const TkrDataSet& other) {
    // If both were the same set, Clear would delete the records about to be copied.
    if (this != &other) {
        Clear();
        Append(other);
    }
    return *this;
}

TkrDataSet* TkrDataSet::MakeNew() const {
    return new TkrDataSet;
}

TkrDataSet* TkrDataSet::MakeNewCopy() const {
    return new TkrDataSet(*this);
}

// Called with m_lock held; takes ownership of data at once. If the list cannot grow, the
// unique_ptr deletes the record. The release comes only after the append, when the list owns it.
std::int64_t TkrDataSet::Store(TkrData* data) {
    std::unique_ptr<TkrData> record(data);
    try {
        m_records.append(record.get());
    } catch (const std::bad_alloc&) {
        return -1;
    }
    record.release();
    return m_records.size() - 1;
}

std::int64_t TkrDataSet::AddPt(const Vector& dhv, const double& r1, const double& r2,
                               const double& r3, double time) {
    QMutexLocker locker(&m_lock);
    TkrData* data = new (std::nothrow) TkrData;
    if (!data)
        return -1;
    data->dhv = dhv;
    data->r1 = r1;
    data->r2 = r2;
    data->r3 = r3;
    data->hasRotation = true;
    data->timeStamp = time;
    return Store(data);
}

std::int64_t TkrDataSet::AddPt(const Vector& dhv, double time) {
    QMutexLocker locker(&m_lock);
    TkrData* data = new (std::nothrow) TkrData;
    if (!data)
        return -1;
    data->dhv = dhv;
    data->timeStamp = time;
    return Store(data);
}

std::int64_t TkrDataSet::AddPt(const TkrData& data) {
    // No lock is taken here, since both forms lock the non-recursive m_lock themselves. Rotation
    // values are carried only when hasRotation is set: a record with r1 = 5 and the flag off is
    // stored with r1 = 0.
    if (data.hasRotation)
        return AddPt(data.dhv, data.r1, data.r2, data.r3, data.timeStamp);
    return AddPt(data.dhv, data.timeStamp);
}

void TkrDataSet::Append(const TkrDataSet& other) {
    // Counted up front so that appending a set to itself copies each record once.
    const std::int64_t count = other.m_records.size();
    // The lock is taken for each record, not for the whole run, so another thread's AddPt can land
    // between two of them.
    for (std::int64_t i = 0; i < count; ++i)
        AddPt(*other.m_records.at(i));
}

void TkrDataSet::Clear() {
    qDeleteAll(m_records);
    m_records.clear();
}

void TkrDataSet::HandOffData(TkrDataSet& other) {
    // Appending the list to itself and then clearing it would lose the records without deleting
    // them.
    if (this == &other)
        return;
    other.m_records.append(m_records);
    m_records.clear();
}

void TkrDataSet::Debug() const {
    for (const TkrData* data : m_records)
        data->Debug();
}

int TkrDataSet::MakeVectorArrayDHV(VectorArray& out) const {
    out.RemoveAll();
    for (const TkrData* data : m_records)
        out.Add(data->dhv);
    return out.GetSize();
}

int TkrDataSet::MakeVectorArrayScaledDHV(VectorArray& out, double scale) const {
    out.RemoveAll();
    for (const TkrData* data : m_records)
        out.Add(Vector(data->dhv.x * scale, data->dhv.y, data->dhv.z));
    return out.GetSize();
}

int TkrDataSet::MakeVectorArrayUnwrappedDHV(VectorArray& out) const {
    out.RemoveAll();
    for (const TkrData* data : m_records)
        out.Add(data->dhv.RTPtoXYZ().XYZtoRTP());
    return out.GetSize();
}

int TkrDataSet::MakeVectorArrayVXDHVInches(VectorArray& out) {
    QMutexLocker locker(&m_lock);
    out.RemoveAll();
    for (const TkrData* data : m_records)
        out.Add(data->GetVXdhvInches());
    return out.GetSize();
}

int TkrDataSet::MakeVectorArrayXYZ(VectorArray& out) const {
    out.RemoveAll();
    for (const TkrData* data : m_records)
        out.Add(data->Getxyz());
    return out.GetSize();
}

int TkrDataSet::MakeVectorArrayScaledXYZ(VectorArray& out, double scale) const {
    out.RemoveAll();
    for (const TkrData* data : m_records) {
        // The scale goes on the distance before the conversion; the cached xyz is neither used nor
        // changed.
        const Vector scaled(data->dhv.x * scale, data->dhv.y, data->dhv.z);
        out.Add(scaled.RTPtoXYZ() * Units::LocalToInches);
    }
    return out.GetSize();
}

int TkrDataSet::MakeVectorArrayROT(VectorArray& out) const {
    out.RemoveAll();
    for (const TkrData* data : m_records)
        out.Add(Vector(data->r1, data->r2, data->r3));
    return out.GetSize();
}

int TkrDataSet::MakeTransformArray(TransformArray& out) const {
    out.RemoveAll();
    for (const TkrData* data : m_records) {
        // Getxyz may fill the record's cache here. A record added without rotation has r1 to r3 at
        // zero.
        const Vector xyz = data->Getxyz();
        out.Add(Transform(data->r1, data->r2, data->r3, xyz.x, xyz.y, xyz.z));
    }
    return out.GetSize();
}

int TkrDataSet::MakeDoubleArrayTimeStamps(DoubleArray& out) const {
    out.RemoveAll();
    for (const TkrData* data : m_records)
        out.Add(data->timeStamp);
    return out.GetSize();
}
