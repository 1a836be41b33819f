#pragma once
// Writes or reads the record of one profile entity, part by part, base
// classes first. Reading is staged: each value is read apart and applied
// only once the whole record has been read, so a record that fails leaves
// the entity exactly as it was and fields a record lacks keep their values.
#include "framework/archive.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

class MParam;

class EntityRecord {
public:
    explicit EntityRecord(CArchive& ar) : m_ar(ar) {}
    EntityRecord(const EntityRecord&) = delete;
    EntityRecord& operator=(const EntityRecord&) = delete;

    bool IsStoring() const { return m_ar.IsStoring(); }
    bool IsLoading() const { return m_ar.IsLoading(); }
    CArchive& Archive() { return m_ar; }

    // Writes the current version; reads and answers the stored one, which
    // nothing checks against the current version.
    BYTE Version(BYTE current);

    void Bool(bool& value) { Value(value); }
    void Int(int& value) { Value(value); }
    void Double(double& value) { Value(value); }
    void String(QString& value) { Value(value); }
    // A parameter cell's own record.
    void Cell(MParam& cell);
    // The bare record of an embedded object (no class identification).
    // Loading reads into a copy that is moved into place, so objects the
    // archive created inside it live on with the entity.
    template <class T> void Object(T& object) {
        if (IsStoring()) {
            object.Serialize(m_ar);
            return;
        }
        auto staged = std::make_shared<T>(object);
        staged->Serialize(m_ar);
        Apply([&object, staged] { object = std::move(*staged); });
    }

    // Loading only: a step run in order with the staged values.
    void Apply(std::function<void()> step) { m_steps.append(std::move(step)); }
    // Loading only: applies what was read.
    void Commit();

private:
    template <class T> void Value(T& value) {
        if (IsStoring()) {
            m_ar << value;
            return;
        }
        T read{};
        m_ar >> read;
        Apply([&value, read] { value = read; });
    }

    CArchive& m_ar;
    QList<std::function<void()>> m_steps;
};
