/*
 * Gives each class one static descriptor, linked to that of its base class. A DECLARE macro goes
 * into the class body and the matching IMPLEMENT macro into one source file, where the creatable
 * kinds also enter the descriptor in the registry during static initialisation. The virtual
 * GetRuntimeClass leads from an object to its descriptor, and IsKindOf and DynamicDowncast build
 * on that.
 */
#pragma once
// Run-time classes: every persistent class is registered under its exact
// class name so that an archive can create it by name.
#include <QString>

class CArchive;
class CObject;

// The initialisers fill this by position, so the order of the fields must match them. Descriptors
// are compared by address, so a class must have exactly one.
struct CRuntimeClass {
    const char* m_lpszClassName;
    unsigned m_wSchema;                // 0xFFFF for classes that are not serialisable
    CObject* (*m_pfnCreateObject)();   // null for classes without dynamic creation
    const CRuntimeClass* m_pBaseClass; // null for CObject

    // Returns a new object that the caller owns, or null when the class has no creation function.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    QString ClassName() const { return QString::fromLatin1(m_lpszClassName); }

    // The registered serialisable or creatable class with this exact name, or null.
    static const CRuntimeClass* FromName(const QString& className);
    // Called by the registration macros at load time.
    static void Register(const CRuntimeClass* runtimeClass);
};

// The destructor is virtual because owners such as CObArray delete their elements through a
// CObject pointer.
class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);
    bool IsKindOf(const CRuntimeClass* runtimeClass) const;
    // False for a class made with IMPLEMENT_DYNCREATE, although the registry can create it.
    bool IsSerializable() const;

    static const CRuntimeClass classCObject;
    // RUNTIME_CLASS for templates, where the macro cannot paste the name.
    static const CRuntimeClass* ThisClass() { return &classCObject; }

protected:
    // Protected, so that only derived classes can construct or copy this part; a bare CObject
    // cannot be made by copying a derived object.
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// Pastes the name twice: RUNTIME_CLASS(CObArray) becomes (&CObArray::classCObArray).
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves the access at public, so members declared after the macro are public until another
// specifier follows.
#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
    static const CRuntimeClass class##class_name;                                                  \
    static const CRuntimeClass* ThisClass() {                                                      \
        return &class##class_name;                                                                 \
    }                                                                                              \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                              \
    DECLARE_DYNAMIC(class_name)                                                                    \
    static CObject* CreateObject();

// The declarations are the same; only the schema passed by the IMPLEMENT macro makes a class
// serialisable.
#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

// The fields are constants and addresses, so the descriptor is filled before any initialiser runs
// code, and Register can use it in whatever order the source files start.
#define VEXLAR_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, create)                 \
    const CRuntimeClass class_name::class##class_name = {#class_name, schema, create,              \
                                                         RUNTIME_CLASS(base_class_name)};          \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                                     \
        return RUNTIME_CLASS(class_name);                                                          \
    }

// Such a class is not registered: FromName does not find it and CreateObject returns null.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                             \
    VEXLAR_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// The comma expression gives the constant a value, so that Register is called while the file's
// statics are initialised.
#define VEXLAR_REGISTER_RUNTIMECLASS(class_name)                                                   \
    namespace {                                                                                    \
    const bool registered##class_name =                                                            \
        (CRuntimeClass::Register(RUNTIME_CLASS(class_name)), true);                                \
    }

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                           \
    CObject* class_name::CreateObject() {                                                          \
        return new class_name;                                                                     \
    }                                                                                              \
    VEXLAR_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)   \
    VEXLAR_REGISTER_RUNTIMECLASS(class_name)

// The class needs a constructor callable without arguments. The schema must differ from 0xFFFF, or
// IsSerializable answers false.
#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)                                      \
    CObject* class_name::CreateObject() {                                                          \
        return new class_name;                                                                     \
    }                                                                                              \
    VEXLAR_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, class_name::CreateObject)   \
    VEXLAR_REGISTER_RUNTIMECLASS(class_name)

// The object as T when it is of that class or derived from it, else null.
template <class T> T* DynamicDowncast(CObject* object) {
    // The class test is what makes the static_cast valid. T needs its own DECLARE macro: without
    // one, T::ThisClass is inherited from the base, and objects that are not a T would pass.
    return object && object->IsKindOf(T::ThisClass()) ? static_cast<T*>(object) : nullptr;
}
template <class T> const T* DynamicDowncast(const CObject* object) {
    return object && object->IsKindOf(T::ThisClass()) ? static_cast<const T*>(object) : nullptr;
}
#define DYNAMIC_DOWNCAST(class_name, object) DynamicDowncast<class_name>(object)
