#pragma once
// The owning, ordered child list of the scan shapes and the trigger set:
// children keep their addresses while the list grows, copies are deep, and
// an index outside the list is an invalid-argument error.
#include "framework/archive.h"

#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

template <class T> class OwnedList {
public:
    OwnedList() = default;
    OwnedList(const OwnedList& other) {
        m_items.reserve(other.m_items.size());
        for (const auto& item : other.m_items)
            m_items.push_back(item->Clone());
    }
    OwnedList& operator=(const OwnedList& other) {
        if (this != &other) {
            OwnedList copy(other);
            m_items.swap(copy.m_items);
        }
        return *this;
    }
    OwnedList(OwnedList&&) noexcept = default;
    OwnedList& operator=(OwnedList&&) noexcept = default;

    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }

    // what names the list in the error ("region", "perimeter", ...).
    T& At(int index, const char* what) {
        Check(index, what);
        return *m_items[size_t(index)];
    }
    const T& At(int index, const char* what) const {
        Check(index, what);
        return *m_items[size_t(index)];
    }

    // Takes ownership; returns the element.
    T& Append(std::unique_ptr<T> item) {
        m_items.push_back(std::move(item));
        return *m_items.back();
    }
    void RemoveAt(int index, const char* what) {
        Check(index, what);
        m_items.erase(m_items.begin() + index);
    }
    void Clear() { m_items.clear(); }

    // Count (16 bits, or 0xFFFF and 32 bits), then each element's record.
    void Store(CArchive& ar) const {
        ar.WriteCount(quint32(m_items.size()));
        for (const auto& item : m_items)
            item->Serialize(ar);
    }
    // makeDefault gives a fresh element that reads its own record;
    // minRecordBytes bounds the count by the data that remains.
    template <class Make> void Load(CArchive& ar, qint64 minRecordBytes, Make makeDefault) {
        const quint32 count = ar.ReadCount(minRecordBytes);
        std::vector<std::unique_ptr<T>> loaded;
        loaded.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            std::unique_ptr<T> item = makeDefault(ar);
            item->Serialize(ar);
            loaded.push_back(std::move(item));
        }
        m_items.swap(loaded);
    }

    auto begin() const { return m_items.cbegin(); }
    auto end() const { return m_items.cend(); }

private:
    void Check(int index, const char* what) const {
        if (index < 0 || index >= Count())
            throw std::invalid_argument(QStringLiteral("%1 index %2 outside 0..%3")
                                            .arg(QLatin1String(what))
                                            .arg(index)
                                            .arg(Count() - 1)
                                            .toStdString());
    }

    std::vector<std::unique_ptr<T>> m_items;
};
