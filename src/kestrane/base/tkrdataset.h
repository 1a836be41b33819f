#pragma once
// An ordered set of observations that owns its records. Appending takes the
// set's lock, so a record cannot arrive while the host-convention array is
// being built.
#include "framework/object.h"
#include "kestrane/base/tkrdata.h"
#include "ulvo/transform.h"
#include "ulvo/vectorarray.h"

#include <QList>
#include <QMutex>
#include <cstdint>

class TkrDataSet : public CObject {
public:
    TkrDataSet() = default;
    TkrDataSet(const TkrDataSet& other);
    ~TkrDataSet() override;

    // Not stored in any archive.
    void Serialize(CArchive& ar) override;

    // Removes the newest n records: nothing and true for n below 1, nothing
    // and false when n is not below the count.
    virtual bool ShaveData(std::int64_t n);
    // Deletes this set's records, then appends copies of the other's.
    virtual TkrDataSet& operator=(const TkrDataSet& other);
    // The caller owns the new set.
    virtual TkrDataSet* MakeNew() const;
    virtual TkrDataSet* MakeNewCopy() const;

    // Each returns the new record's index, or -1 when it could not be made
    // or stored. The first form marks the record as having rotation.
    std::int64_t AddPt(const Vector& dhv, const double& r1, const double& r2, const double& r3,
                       double time);
    std::int64_t AddPt(const Vector& dhv, double time);
    // The record's xyz cache is not carried over.
    std::int64_t AddPt(const TkrData& data);
    void Append(const TkrDataSet& other);
    void Clear();
    // Moves every record, in order, to the end of other; this set ends empty.
    // Nothing is copied or deleted.
    void HandOffData(TkrDataSet& other);

    std::int64_t GetSize() const { return m_records.size(); }
    bool IsEmpty() const { return m_records.isEmpty(); }
    TkrData* GetAt(std::int64_t index) const { return m_records.at(index); }

    void Debug() const;

    // Each empties the output, adds one entry per record in order and returns
    // the output's size.
    int MakeVectorArrayDHV(VectorArray& out) const;
    int MakeVectorArrayScaledDHV(VectorArray& out, double scale) const;
    // dhv through XYZ and back, which brings the angles into their principal ranges.
    int MakeVectorArrayUnwrappedDHV(VectorArray& out) const;
    // Under the lock: the host's convention, distance in inches.
    int MakeVectorArrayVXDHVInches(VectorArray& out);
    int MakeVectorArrayXYZ(VectorArray& out) const;
    int MakeVectorArrayScaledXYZ(VectorArray& out, double scale) const;
    int MakeVectorArrayROT(VectorArray& out) const;
    // From the rotation values and xyz, whether or not the record has rotation.
    int MakeTransformArray(TransformArray& out) const;
    int MakeDoubleArrayTimeStamps(DoubleArray& out) const;

private:
    std::int64_t Store(TkrData* data);

    QMutex m_lock;
    QList<TkrData*> m_records;
};
