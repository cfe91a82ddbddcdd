#pragma once
// CObject and run-time classes: class name, schema, versionable flag,
// factory and base class, as the archive's object protocol needs them.
// Run-time class records are constant-initialised (no static-initialisation
// order); the archive finds classes by name only through an explicit
// registry (CClassRegistry) filled by explicit registration calls.

#include <cstdint>
#include <map>
#include <shared_mutex>
#include <string>
#include <string_view>

class CArchive;
class CObject;

// Set in a schema to accept any stored schema (see CArchive::GetObjectSchema).
inline constexpr std::uint32_t VERSIONABLE_SCHEMA = 0x80000000u;
// Schema of a class that cannot be archived (dynamic or dyncreate only).
inline constexpr std::uint32_t kNoSchema = 0xFFFF;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    std::uint32_t m_wSchema;            // schema number, optionally | VERSIONABLE_SCHEMA; kNoSchema = not serialisable
    CObject* (*m_pfnCreateObject)();    // null: cannot be created by name
    const CRuntimeClass* m_pBaseClass;  // null for CObject

    // A new object, or null when the class has no factory.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // The schema as stored in an archive (without the versionable bit).
    std::uint16_t GetSchemaNumber() const { return static_cast<std::uint16_t>(m_wSchema & 0xFFFF); }
    bool IsVersionable() const { return (m_wSchema & VERSIONABLE_SCHEMA) != 0; }
    bool IsSerializable() const { return GetSchemaNumber() != kNoSchema; }
};

class CObject {
public:
    virtual ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    virtual const CRuntimeClass* GetRuntimeClass() const;
    // Reads or writes the object's own data; the base has none.
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* cls) const;
    bool IsSerializable() const { return GetRuntimeClass()->IsSerializable(); }

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
};

// Told of every CObject that is destroyed on the installing thread while it
// is installed: a failed project read uses it to delete each object it made
// exactly once.
class CObjectLifetimeObserver {
public:
    virtual void OnObjectDestroyed(const CObject* object) noexcept = 0;

protected:
    ~CObjectLifetimeObserver() = default;
};

// Installs observer (null: none) for the calling thread; answers the one it
// replaces.
CObjectLifetimeObserver* SetObjectLifetimeObserver(CObjectLifetimeObserver* observer) noexcept;

// Classes the archive may create by the name stored in a file. Thread-safe;
// registration normally happens once at start-up, look-ups while loading.
class CClassRegistry {
public:
    // The registry archives use unless they are given another one.
    static CClassRegistry& Global();

    // Adds cls under its class name. Registering the same record again is a
    // no-op; a different record under a taken name is refused (false).
    bool Register(const CRuntimeClass* cls);
    void Unregister(const CRuntimeClass* cls);
    const CRuntimeClass* Find(std::string_view name) const;
    std::size_t Count() const;

private:
    mutable std::shared_mutex mutex_;
    std::map<std::string, const CRuntimeClass*, std::less<>> classes_;
};

// Registers a class (and nothing else) with the global registry.
inline bool AfxRegisterClass(const CRuntimeClass* cls)
{
    return CClassRegistry::Global().Register(cls);
}

// Casts an archived object to the class it was read as; null when it is not.
template <class T>
T* DynamicDowncast(CObject* object)
{
    return dynamic_cast<T*>(object);
}

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)               \
public:                                           \
    static const CRuntimeClass class##class_name; \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) \
    DECLARE_DYNCREATE(class_name)  \
    friend CArchive& operator>>(CArchive& ar, class_name*& object);

// Defines the run-time class record: name as stored in archives, schema,
// factory (or nullptr) and base class.
#define IMPLEMENT_RUNTIMECLASS_NAMED(class_name, base_name, archive_name, schema, factory)                             \
    constinit const CRuntimeClass class_name::class##class_name = {archive_name, static_cast<int>(sizeof(class_name)), \
                                                                   schema, factory, RUNTIME_CLASS(base_name)};         \
    const CRuntimeClass* class_name::GetRuntimeClass() const                                                           \
    {                                                                                                                  \
        return RUNTIME_CLASS(class_name);                                                                              \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_name) \
    IMPLEMENT_RUNTIMECLASS_NAMED(class_name, base_name, #class_name, kNoSchema, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_name) \
    CObject* class_name::CreateObject()            \
    {                                              \
        return new class_name;                     \
    }                                              \
    IMPLEMENT_RUNTIMECLASS_NAMED(class_name, base_name, #class_name, kNoSchema, &class_name::CreateObject)

// A serial class stored under another name than its C++ name.
#define IMPLEMENT_SERIAL_NAMED(class_name, base_name, archive_name, schema)                              \
    CObject* class_name::CreateObject()                                                                  \
    {                                                                                                    \
        return new class_name;                                                                           \
    }                                                                                                    \
    IMPLEMENT_RUNTIMECLASS_NAMED(class_name, base_name, archive_name, schema, &class_name::CreateObject) \
    CArchive& operator>>(CArchive& ar, class_name*& object)                                              \
    {                                                                                                    \
        object = ReadArchivedObject<class_name>(ar, RUNTIME_CLASS(class_name));                          \
        return ar;                                                                                       \
    }

#define IMPLEMENT_SERIAL(class_name, base_name, schema) \
    IMPLEMENT_SERIAL_NAMED(class_name, base_name, #class_name, schema)
