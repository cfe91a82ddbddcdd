#pragma once
// CArchive: the class library's binary archive over a CFile, in load or store
// mode. Primitives are little-endian; counts, strings and objects follow the
// class library's archive format (tags for new classes, class and object
// references, one index counter from 1). Bad input raises CArchiveException
// and never allocates more than the data present can fill. One thread per
// archive.

#include "platform/mfc/CException.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CObject.h"
#include "platform/text/CString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

class CFile;

// Told of each object a loading archive has read (its Serialize returned or,
// with SetKeepFailedObjects, threw), while the object is whole.
class CArchiveReadListener {
public:
    virtual void OnObjectRead(CObject* object) noexcept = 0;

protected:
    ~CArchiveReadListener() = default;
};

class CArchive {
public:
    enum Mode : unsigned { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    // Object tags of the format.
    static constexpr std::uint16_t wNullTag = 0x0000;
    static constexpr std::uint16_t wNewClassTag = 0xFFFF;
    static constexpr std::uint16_t wClassTag = 0x8000;
    static constexpr std::uint16_t wBigObjectTag = 0x7FFF;
    static constexpr std::uint32_t dwBigClassTag = 0x80000000u;
    static constexpr unsigned kDefaultMaxDepth = 100000;
    // Stack kept free below the deepest nested read, for the objects' own
    // Serialize frames and for unwinding.
    static constexpr std::size_t kStackReserve = 256 * 1024;

    // file is not owned and must outlive the archive. bufferSize is the
    // transfer block size (at least 64 bytes are used).
    CArchive(CFile* file, unsigned mode, int bufferSize = 4096, void* buffer = nullptr);
    // Writes what is buffered when storing (errors are dropped; call Close
    // to see them).
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return (m_nMode & load) != 0; }
    bool IsStoring() const { return (m_nMode & load) == 0; }
    bool IsByteSwapping() const { return false; }
    CFile* GetFile() const { return m_pFile; }

    // Storing: hands buffered bytes to the file. Loading: moves the file back
    // to the first byte not yet read (when it can seek) and empties the buffer.
    void Flush();
    void Close();
    void Abort();  // detaches from the file without writing

    // Raw blocks. Read answers the bytes read (fewer at the end of the data).
    unsigned Read(void* buffer, unsigned count);
    void Write(const void* buffer, unsigned count);
    // Reads exactly count bytes or raises endOfFile.
    void ReadExact(void* buffer, std::size_t count);
    // count bytes as a vector, grown in steps as the data arrives, so a
    // stored size that the data does not back raises endOfFile without a
    // huge allocation.
    std::vector<std::uint8_t> ReadBytes(std::uint64_t count);
    // True when no loaded byte waits in the transfer buffer.
    bool IsBufferEmpty() const { return m_cur == m_max; }

    // Counts: WORD, escaped by 0xFFFF to a DWORD (and 0xFFFFFFFF to a QWORD).
    std::uint64_t ReadCount();
    void WriteCount(std::uint64_t count);

    // Raises endOfFile when fewer than bytes remain and the file knows its
    // length; callers check before sizing a container from a stored count.
    void EnsureAvailable(std::uint64_t bytes);
    // The same for count elements of at least elementBytes each.
    void EnsureAvailable(std::uint64_t count, std::uint64_t elementBytes);

    // Strings: the length prefix with its escapes, then the characters; wide
    // (UTF-16) after the marker FF FE FF, else narrow (UTF-8 decoded).
    // Writes always use the wide form.
    CString ReadCString();
    void WriteCString(std::u16string_view text);
    std::u16string ReadWideString() { return ReadCString().str(); }
    // The length prefix; charSize is set to 1 (narrow) or 2 (wide).
    std::uint64_t ReadStringLength(int& charSize);
    void WriteStringLength(std::uint64_t length, bool wide);

    // Objects. ReadObject answers null for the null tag, an earlier object
    // for a reference, or a new object of a registered class; requested (or
    // null for any) must be its class or a base. A new object is deleted
    // again when its Serialize throws.
    CObject* ReadObject(const CRuntimeClass* requested);
    void WriteObject(const CObject* object);
    // Class tags alone (as the format writes before an object's data).
    const CRuntimeClass* ReadClass(const CRuntimeClass* requested = nullptr, std::uint32_t* schema = nullptr,
                                   std::uint32_t* objectTag = nullptr);
    void WriteClass(const CRuntimeClass* cls);
    void SerializeClass(const CRuntimeClass* cls);
    // Enters an object into the index map without writing or reading it.
    void MapObject(const CObject* object);

    // The schema stored for the object being read, once; then 0xFFFFFFFF.
    std::uint32_t GetObjectSchema();
    void SetObjectSchema(std::uint32_t schema) { m_nObjectSchema = schema; }

    // The class registry used to find stored class names (default: global).
    void SetClassRegistry(const CClassRegistry* registry)
    {
        m_pRegistry = registry ? registry : &CClassRegistry::Global();
    }
    // Loading: keep an object whose Serialize threw instead of deleting it
    // (the caller then owns every object of GetCreatedObjects that nothing
    // else took). Off by default.
    void SetKeepFailedObjects(bool keep) { m_keepFailed = keep; }
    // Loading: tells listener (null: none) of every object read.
    void SetReadListener(CArchiveReadListener* listener) { m_readListener = listener; }
    // Loading: every object this archive created, in creation order, except
    // those it deleted again.
    std::vector<CObject*> GetCreatedObjects() const;
    // Limit of nested ReadObject calls. Independently of it, nesting stops
    // (genericException) before the thread's stack runs short, so a crafted
    // file cannot overflow the stack whatever thread reads it.
    void SetMaxDepth(unsigned depth) { m_maxDepth = depth; }

    // Primitive types, little-endian. long is excluded: it is 32-bit in the
    // archive format but 64-bit here; use std::int32_t or long long.
    CArchive& operator<<(bool v) { return WriteLE<std::uint8_t>(v ? 1 : 0); }
    CArchive& operator<<(char v) { return WriteLE<std::uint8_t>(static_cast<std::uint8_t>(v)); }
    CArchive& operator<<(signed char v) { return WriteLE<std::uint8_t>(static_cast<std::uint8_t>(v)); }
    CArchive& operator<<(unsigned char v) { return WriteLE<std::uint8_t>(v); }
    CArchive& operator<<(char16_t v) { return WriteLE<std::uint16_t>(v); }
    CArchive& operator<<(short v) { return WriteLE<std::uint16_t>(static_cast<std::uint16_t>(v)); }
    CArchive& operator<<(unsigned short v) { return WriteLE<std::uint16_t>(v); }
    CArchive& operator<<(int v) { return WriteLE<std::uint32_t>(static_cast<std::uint32_t>(v)); }
    CArchive& operator<<(unsigned int v) { return WriteLE<std::uint32_t>(v); }
    CArchive& operator<<(long long v) { return WriteLE<std::uint64_t>(static_cast<std::uint64_t>(v)); }
    CArchive& operator<<(unsigned long long v) { return WriteLE<std::uint64_t>(v); }
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(long) = delete;
    CArchive& operator<<(unsigned long) = delete;
    CArchive& operator<<(wchar_t) = delete;
    CArchive& operator<<(const CString& s)
    {
        WriteCString(s.view());
        return *this;
    }
    CArchive& operator<<(const char16_t* s)
    {
        WriteCString(s ? std::u16string_view(s) : std::u16string_view());
        return *this;
    }
    CArchive& operator<<(const CObject* object)
    {
        WriteObject(object);
        return *this;
    }
    // Any other pointer would silently become a bool.
    template <class T>
    requires(!std::is_base_of_v<CObject, T>) CArchive& operator<<(const T*) = delete;

    CArchive& operator>>(bool& v)
    {
        v = ReadLE<std::uint8_t>() != 0;
        return *this;
    }
    CArchive& operator>>(char& v)
    {
        v = static_cast<char>(ReadLE<std::uint8_t>());
        return *this;
    }
    CArchive& operator>>(signed char& v)
    {
        v = static_cast<signed char>(ReadLE<std::uint8_t>());
        return *this;
    }
    CArchive& operator>>(unsigned char& v)
    {
        v = ReadLE<std::uint8_t>();
        return *this;
    }
    CArchive& operator>>(char16_t& v)
    {
        v = ReadLE<std::uint16_t>();
        return *this;
    }
    CArchive& operator>>(short& v)
    {
        v = static_cast<short>(ReadLE<std::uint16_t>());
        return *this;
    }
    CArchive& operator>>(unsigned short& v)
    {
        v = ReadLE<std::uint16_t>();
        return *this;
    }
    CArchive& operator>>(int& v)
    {
        v = static_cast<int>(ReadLE<std::uint32_t>());
        return *this;
    }
    CArchive& operator>>(unsigned int& v)
    {
        v = ReadLE<std::uint32_t>();
        return *this;
    }
    CArchive& operator>>(long long& v)
    {
        v = static_cast<long long>(ReadLE<std::uint64_t>());
        return *this;
    }
    CArchive& operator>>(unsigned long long& v)
    {
        v = ReadLE<std::uint64_t>();
        return *this;
    }
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(long&) = delete;
    CArchive& operator>>(unsigned long&) = delete;
    CArchive& operator>>(wchar_t&) = delete;
    CArchive& operator>>(CString& s)
    {
        s = ReadCString();
        return *this;
    }
    CArchive& operator>>(CObject*& object)
    {
        object = ReadObject(nullptr);
        return *this;
    }

    void* m_pDocument = nullptr;  // the document being read or written (not owned)
    CString m_strFileName;        // the file's path, for exceptions

private:
    template <class T>
    CArchive& WriteLE(T v)
    {
        std::uint8_t bytes[sizeof(T)];
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
        Write(bytes, sizeof(T));
        return *this;
    }
    template <class T>
    T ReadLE()
    {
        std::uint8_t bytes[sizeof(T)];
        ReadExact(bytes, sizeof(T));
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
        return static_cast<T>(v);
    }

    [[noreturn]] void Throw(int cause) const;
    void CheckLoading() const;
    void CheckStoring() const;
    void FillBuffer();
    void WriteTag(std::uint32_t index, bool isClass);

    struct LoadEntry {
        const CRuntimeClass* cls = nullptr;  // set for a class entry
        CObject* object = nullptr;           // set for an object entry
        std::uint32_t schema = 0;
        bool created = false;  // made by this archive (not mapped in)
    };

    CFile* m_pFile;
    unsigned m_nMode;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_cur = 0;  // next byte to read, or next free byte when storing
    std::size_t m_max = 0;  // end of valid data when loading
    bool m_closed = false;

    const CClassRegistry* m_pRegistry = &CClassRegistry::Global();
    std::uint32_t m_nObjectSchema = 0xFFFFFFFFu;
    std::uint32_t m_nMapCount = 1;       // next index; 0 is the null object
    std::vector<LoadEntry> m_loadArray;  // index -> entry (0 unused)
    std::unordered_map<const void*, std::uint32_t> m_storeClasses;
    std::unordered_map<const void*, std::uint32_t> m_storeObjects;
    unsigned m_depth = 0;
    bool m_keepFailed = false;
    CArchiveReadListener* m_readListener = nullptr;
    unsigned m_maxDepth = kDefaultMaxDepth;
    std::uintptr_t m_stackFloor = 0;  // nesting stops when a frame would lie below this address
};

// Reads an object of class T (or derived); raises badClass when the object
// read is of an unrelated type.
template <class T>
T* ReadArchivedObject(CArchive& ar, const CRuntimeClass* cls)
{
    CObject* object = ar.ReadObject(cls);
    if (object == nullptr) return nullptr;
    T* typed = dynamic_cast<T*>(object);
    if (typed == nullptr) AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    return typed;
}

inline CArchive& operator<<(CArchive& ar, const std::u16string& s)
{
    ar.WriteCString(s);
    return ar;
}
inline CArchive& operator>>(CArchive& ar, std::u16string& s)
{
    s = ar.ReadWideString();
    return ar;
}
