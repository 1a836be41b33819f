#pragma once
// The automation plumbing the LMF objects stand on: result codes, the error
// a failed call throws, shared references that throw on null, interface
// queries and the automation boolean.
#include <QString>
#include <QUuid>
#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>

namespace lmf {

using HRESULT = std::int32_t;
using IID = QUuid;
// Days since 30 December 1899, the fraction the time of day.
using DATE = double;
using VARIANT_BOOL = short;

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;
inline constexpr VARIANT_BOOL ToVariantBool(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}
// Only -1 is true: a caller that compares with any other non-zero value errs.
inline constexpr bool IsVariantTrue(VARIANT_BOOL value) {
    return value == VARIANT_TRUE;
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
inline constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
inline constexpr HRESULT RPC_E_DISCONNECTED = HRESULT(0x80010108u);

// A failed call: its result code, the interface called and an optional text.
class LmfComError : public std::exception {
public:
    explicit LmfComError(HRESULT hr, QString interfaceName = {}, QString description = {});
    // An LMF failure numbered n carries the result code -n.
    static LmfComError FromLmfNumber(long number, QString interfaceName, QString description);

    HRESULT Error() const { return m_hr; }
    QString Interface() const { return m_interface; }
    QString Description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    HRESULT m_hr;
    QString m_interface;
    QString m_description;
    QByteArray m_what;
};

// Every LMF object. An object may refuse a query for a reason other than not
// being of the asked kind; it then throws from CheckQuery.
class LmfUnknown {
public:
    static constexpr const char* kName = "LmfUnknown";
    inline static const IID kIid{"{00000000-0000-0000-C000-000000000046}"};
    virtual ~LmfUnknown() = default;
    virtual void CheckQuery(const IID& iid) const;
};

// A shared reference to an LMF object. Calling through an empty one throws
// E_POINTER, as a smart pointer of the type library's wrappers did.
template <class T> class LmfPtr {
public:
    LmfPtr() = default;
    LmfPtr(std::nullptr_t) {}
    LmfPtr(std::shared_ptr<T> object) : m_object(std::move(object)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> LmfPtr(std::shared_ptr<U> object)
        : m_object(std::move(object)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> LmfPtr(const LmfPtr<U>& other)
        : m_object(other.shared()) {}

    T* operator->() const {
        if (!m_object)
            throw LmfComError(E_POINTER, QString::fromLatin1(T::kName));
        return m_object.get();
    }
    T& operator*() const { return *operator->(); }
    T* get() const { return m_object.get(); }
    explicit operator bool() const { return m_object != nullptr; }
    const std::shared_ptr<T>& shared() const { return m_object; }

    // The object seen as U: null when it is not of that kind (E_NOINTERFACE);
    // any other refusal throws, as does a query through an empty reference.
    template <class U> LmfPtr<U> Query() const {
        if (!m_object)
            throw LmfComError(E_POINTER, QString::fromLatin1(T::kName));
        static_cast<const LmfUnknown*>(m_object.get())->CheckQuery(U::kIid);
        return LmfPtr<U>(std::dynamic_pointer_cast<U>(m_object));
    }

    template <class U> bool operator==(const LmfPtr<U>& other) const {
        return static_cast<const void*>(dynamic_cast<const LmfUnknown*>(m_object.get())) ==
               static_cast<const void*>(dynamic_cast<const LmfUnknown*>(other.get()));
    }

private:
    std::shared_ptr<T> m_object;
};

// The file version of the LMF connection library, as "major.minor.build.revision".
QString LayerVersion();
// Tests choose the version the drivers compare against.
void SetLayerVersion(const QString& version);

} // namespace lmf
