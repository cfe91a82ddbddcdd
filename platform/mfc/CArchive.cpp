/*
 * Moves binary data between memory and a CFile through one buffer, in the format of MFC archives:
 * plain values, counts, strings and whole object graphs. An archive either loads or stores, and
 * the same buffer fields serve both: m_cur is the next byte, and m_max ends the loaded data.
 * Objects are written as a class tag followed by their own Serialize output. Classes and objects
 * draw indexes from one shared sequence, so repeats become short references, and loading must
 * number them in exactly the order storing did. Failures are thrown as CArchiveException.
 */
#include "platform/mfc/CArchive.h"

#include "platform/mfc/CFile.h"

#include <pthread.h>
#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Strings and raw reads grow their target in steps of this many bytes, so a
// stored length only costs memory as far as the data really goes.
constexpr std::size_t kReadStep = 64 * 1024;

}  // namespace

// Sizes below 64, negative ones included, are raised to 64, so the cast to size_t cannot wrap.
CArchive::CArchive(CFile* file, unsigned mode, int bufferSize, void*)
    : m_pFile(file), m_nMode(mode), m_buffer(static_cast<std::size_t>(std::max(bufferSize, 64)))
{
    m_loadArray.emplace_back();  // index 0: the null object
    if (m_pFile) m_strFileName = m_pFile->GetFilePath();
}

// Writes what is still buffered if a storing archive was not closed. After Abort, or with
// bNoFlushOnDelete, the bytes are dropped instead.
CArchive::~CArchive()
{
    if (!m_closed && IsStoring() && m_pFile && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Flush();
        } catch (...) {
            // A destructor cannot report; Close() does.
        }
    }
}

void CArchive::Throw(int cause) const
{
    throw CArchiveException(cause, m_strFileName);
}

// The wrong direction is reported first; an archive without a file, such as one already closed,
// gives genericException.
void CArchive::CheckLoading() const
{
    if (!IsLoading()) Throw(CArchiveException::writeOnly);
    if (!m_pFile) Throw(CArchiveException::genericException);
}

void CArchive::CheckStoring() const
{
    if (!IsStoring()) Throw(CArchiveException::readOnly);
    if (!m_pFile) Throw(CArchiveException::genericException);
}

// Storing sends the buffered bytes to the file. Loading throws the buffer away and moves the file
// back over what was not consumed: with 4096 bytes loaded and 100 read, it seeks back 3996, so the
// file stands where the reader does.
void CArchive::Flush()
{
    if (!m_pFile) return;
    if (IsStoring()) {
        if (m_cur > 0) {
            const std::size_t n = m_cur;
            // Reset before the write, so that bytes of a failed write are not sent again by a
            // later Flush.
            m_cur = 0;
            m_pFile->Write(m_buffer.data(), static_cast<unsigned>(n));
        }
    } else {
        const std::size_t unread = m_max - m_cur;
        m_cur = m_max = 0;
        if (unread > 0) m_pFile->Seek(-static_cast<std::int64_t>(unread), CFile::current);
    }
}

void CArchive::Close()
{
    if (m_closed) return;
    // Set before Flush: if that throws, the destructor does not try the write a second time.
    m_closed = true;
    if (IsStoring()) Flush();
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    m_closed = true;
    m_cur = m_max = 0;
    m_pFile = nullptr;
}

void CArchive::FillBuffer()
{
    m_cur = 0;
    m_max = m_pFile->Read(m_buffer.data(), static_cast<unsigned>(m_buffer.size()));
}

// Returns fewer bytes than asked only when the file gives no more. With a 64-byte buffer holding
// 10 bytes, a request for 200 copies those 10 and then reads 190 directly.
unsigned CArchive::Read(void* buffer, unsigned count)
{
    CheckLoading();
    auto* out = static_cast<std::uint8_t*>(buffer);
    unsigned done = 0;
    while (done < count) {
        if (m_cur == m_max) {
            if (count - done >= m_buffer.size()) {  // large block: straight from the file
                const unsigned n = m_pFile->Read(out + done, count - done);
                done += n;
                break;
            }
            FillBuffer();
            if (m_max == 0) break;
        }
        const std::size_t n = std::min<std::size_t>(m_max - m_cur, count - done);
        std::memcpy(out + done, m_buffer.data() + m_cur, n);
        m_cur += n;
        done += static_cast<unsigned>(n);
    }
    return done;
}

void CArchive::ReadExact(void* buffer, std::size_t count)
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
        // Read counts in unsigned, so larger requests are cut into steps of at most 2^30 bytes.
        const auto step = static_cast<unsigned>(std::min<std::size_t>(count, 1u << 30));
        const unsigned n = Read(out, step);
        if (n < step) Throw(CArchiveException::endOfFile);
        out += n;
        count -= n;
    }
}

// The early check refuses a length beyond the end of the file. Where the file cannot tell its
// remaining length, growing step by step keeps a false length from allocating everything at once.
std::vector<std::uint8_t> CArchive::ReadBytes(std::uint64_t count)
{
    EnsureAvailable(count);
    std::vector<std::uint8_t> data;
    while (data.size() < count) {
        const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(count - data.size(), kReadStep));
        const std::size_t at = data.size();
        data.resize(at + step);
        ReadExact(data.data() + at, step);
    }
    return data;
}

void CArchive::Write(const void* buffer, unsigned count)
{
    CheckStoring();
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    while (count > 0) {
        if (m_cur == m_buffer.size()) Flush();
        // Bypassing the buffer is allowed only when it is empty; otherwise this block would reach
        // the file ahead of earlier bytes. With 10 of 64 bytes used, writing 100 copies 54,
        // flushes, and buffers the other 46.
        if (m_cur == 0 && count >= m_buffer.size()) {
            m_pFile->Write(in, count);
            return;
        }
        const std::size_t n = std::min<std::size_t>(m_buffer.size() - m_cur, count);
        std::memcpy(m_buffer.data() + m_cur, in, n);
        m_cur += n;
        in += n;
        count -= static_cast<unsigned>(n);
    }
}

// Throws endOfFile when the bytes cannot be there, without consuming anything. Buffered bytes have
// already left the file, so they are counted separately: with 10 buffered and 20 left in the file,
// 30 passes and 31 throws. An unknown remaining length passes.
void CArchive::EnsureAvailable(std::uint64_t bytes)
{
    CheckLoading();
    const std::uint64_t buffered = m_max - m_cur;
    if (bytes <= buffered) return;
    const std::optional<std::uint64_t> rest = m_pFile->GetRemainingLength();
    if (rest && bytes - buffered > *rest) Throw(CArchiveException::endOfFile);
}

void CArchive::EnsureAvailable(std::uint64_t count, std::uint64_t elementBytes)
{
    // A product beyond 64 bits would wrap to a small number and pass the check, so it is treated
    // as running past the end.
    if (elementBytes != 0 && count > UINT64_MAX / elementBytes) Throw(CArchiveException::endOfFile);
    EnsureAvailable(count * elementBytes);
}

CArchive& CArchive::operator<<(float v)
{
    return WriteLE<std::uint32_t>(std::bit_cast<std::uint32_t>(v));
}
CArchive& CArchive::operator<<(double v)
{
    return WriteLE<std::uint64_t>(std::bit_cast<std::uint64_t>(v));
}

CArchive& CArchive::operator>>(float& v)
{
    v = std::bit_cast<float>(ReadLE<std::uint32_t>());
    return *this;
}

CArchive& CArchive::operator>>(double& v)
{
    v = std::bit_cast<double>(ReadLE<std::uint64_t>());
    return *this;
}

// Each width's all-ones value means that the next wider field follows, so 65535 itself arrives as
// 0xFFFF and then a 32-bit 65535.
std::uint64_t CArchive::ReadCount()
{
    const auto w = ReadLE<std::uint16_t>();
    if (w != 0xFFFF) return w;
    const auto dw = ReadLE<std::uint32_t>();
    if (dw != 0xFFFFFFFFu) return dw;
    return ReadLE<std::uint64_t>();
}

void CArchive::WriteCount(std::uint64_t count)
{
    // Strictly less, because 0xFFFF is the escape and cannot stand for a count.
    if (count < 0xFFFF) {
        WriteLE<std::uint16_t>(static_cast<std::uint16_t>(count));
        return;
    }
    WriteLE<std::uint16_t>(0xFFFF);
    if (count < 0xFFFFFFFFu) {
        WriteLE<std::uint32_t>(static_cast<std::uint32_t>(count));
        return;
    }
    WriteLE<std::uint32_t>(0xFFFFFFFFu);
    WriteLE<std::uint64_t>(count);
}

// Reads the length in characters, not bytes, and sets charSize to 1 or 2. The prefix widens from 8
// to 16, 32 and 64 bits, with the all-ones value as the step to the next width.
std::uint64_t CArchive::ReadStringLength(int& charSize)
{
    charSize = 1;
    auto b = ReadLE<std::uint8_t>();
    if (b < 0xFF) return b;
    auto w = ReadLE<std::uint16_t>();
    if (w == 0xFFFE) {  // wide marker, then the same scheme again
        charSize = 2;
        b = ReadLE<std::uint8_t>();
        if (b < 0xFF) return b;
        w = ReadLE<std::uint16_t>();
    }
    if (w < 0xFFFF) return w;
    const auto dw = ReadLE<std::uint32_t>();
    if (dw < 0xFFFFFFFFu) return dw;
    return ReadLE<std::uint64_t>();
}

void CArchive::WriteStringLength(std::uint64_t length, bool wide)
{
    if (wide) {
        WriteLE<std::uint8_t>(0xFF);
        WriteLE<std::uint16_t>(0xFFFE);
    }
    if (length < 0xFF) {
        WriteLE<std::uint8_t>(static_cast<std::uint8_t>(length));
    } else if (length < 0xFFFE) {
        // The limit above is 0xFFFE, not 0xFFFF, because ReadStringLength takes a 16-bit 0xFFFE as
        // the wide marker. A length of 65534 therefore goes out in the 32-bit form.
        WriteLE<std::uint8_t>(0xFF);
        WriteLE<std::uint16_t>(static_cast<std::uint16_t>(length));
    } else if (length < 0xFFFFFFFFu) {
        WriteLE<std::uint8_t>(0xFF);
        WriteLE<std::uint16_t>(0xFFFF);
        WriteLE<std::uint32_t>(static_cast<std::uint32_t>(length));
    } else {
        WriteLE<std::uint8_t>(0xFF);
        WriteLE<std::uint16_t>(0xFFFF);
        WriteLE<std::uint32_t>(0xFFFFFFFFu);
        WriteLE<std::uint64_t>(length);
    }
}

CString CArchive::ReadCString()
{
    int charSize = 1;
    const std::uint64_t length = ReadStringLength(charSize);
    // Keeps the doubling for two-byte characters below from overflowing.
    if (length > (UINT64_MAX / 2)) Throw(CArchiveException::endOfFile);
    const std::uint64_t bytes = length * static_cast<std::uint64_t>(charSize);
    const std::vector<std::uint8_t> data = ReadBytes(bytes);
    // One-byte text is decoded as UTF-8; two-byte text is assembled below, low byte first.
    if (charSize == 1)
        return CString::FromUtf8(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    return CString(std::move(text));
}

// Stores the wide form even for plain ASCII: three characters give 0xFF, 0xFFFE, the length 3 and
// six bytes of text. The conversion goes through a stack chunk of 512 characters, so 1000
// characters take two writes, of 512 and 488.
void CArchive::WriteCString(std::u16string_view text)
{
    WriteStringLength(text.size(), true);
    std::uint8_t chunk[1024];
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t n = std::min<std::size_t>(text.size() - i, sizeof chunk / 2);
        for (std::size_t k = 0; k < n; ++k) {
            chunk[2 * k] = static_cast<std::uint8_t>(text[i + k]);
            chunk[2 * k + 1] = static_cast<std::uint8_t>(text[i + k] >> 8);
        }
        Write(chunk, static_cast<unsigned>(2 * n));
        i += n;
    }
}

// Gives the schema once: a second call within the same Serialize gets 0xFFFFFFFF.
std::uint32_t CArchive::GetObjectSchema()
{
    const std::uint32_t schema = m_nObjectSchema;
    m_nObjectSchema = 0xFFFFFFFFu;
    return schema;
}

// Writes a reference to an index already given out. Small ones fit in 16 bits; from wBigObjectTag
// on, that value serves as an escape before a 32-bit tag. Class index 3 is wClassTag | 3, object
// index 3 is plain 3.
void CArchive::WriteTag(std::uint32_t index, bool isClass)
{
    if (index < wBigObjectTag) {
        WriteLE<std::uint16_t>(static_cast<std::uint16_t>(isClass ? (wClassTag | index) : index));
    } else {
        WriteLE<std::uint16_t>(wBigObjectTag);
        WriteLE<std::uint32_t>(isClass ? (dwBigClassTag | index) : index);
    }
}

// The first use of a class writes its schema and name and takes an index; later uses write only a
// tag. Classes are matched by the address of their CRuntimeClass, not by name.
void CArchive::WriteClass(const CRuntimeClass* cls)
{
    CheckStoring();
    if (cls == nullptr || !cls->IsSerializable() || cls->m_lpszClassName == nullptr) Throw(CArchiveException::badClass);
    const auto it = m_storeClasses.find(cls);
    if (it != m_storeClasses.end()) {
        WriteTag(it->second, true);
        return;
    }
    const std::string_view name = cls->m_lpszClassName;
    // The name's length must fit the 16-bit field written below.
    if (name.size() >= 0xFFFF) Throw(CArchiveException::badClass);
    WriteLE<std::uint16_t>(wNewClassTag);
    WriteLE<std::uint16_t>(cls->GetSchemaNumber());
    WriteLE<std::uint16_t>(static_cast<std::uint16_t>(name.size()));
    Write(name.data(), static_cast<unsigned>(name.size()));
    if (m_nMapCount >= dwBigClassTag) Throw(CArchiveException::badIndex);
    m_storeClasses.emplace(cls, m_nMapCount++);
}

void CArchive::SerializeClass(const CRuntimeClass* cls)
{
    if (IsStoring())
        WriteClass(cls);
    else
        ReadClass(cls);
}

// Gives an index to an object that does not pass through ReadObject or WriteObject, so that
// references to it resolve. When storing, a null or already mapped object takes no index.
void CArchive::MapObject(const CObject* object)
{
    if (m_nMapCount >= dwBigClassTag) Throw(CArchiveException::badIndex);
    if (IsStoring()) {
        if (object && m_storeObjects.emplace(object, m_nMapCount).second) ++m_nMapCount;
    } else {
        LoadEntry entry;
        entry.object = const_cast<CObject*>(object);
        m_loadArray.push_back(entry);
        ++m_nMapCount;
    }
}

// Null becomes wNullTag and a known object a reference; a new one writes its class, takes the next
// index and then its data. The class comes first because it may take an index of its own, and
// ReadObject numbers them in the same order.
void CArchive::WriteObject(const CObject* object)
{
    CheckStoring();
    if (object == nullptr) {
        WriteLE<std::uint16_t>(wNullTag);
        return;
    }
    const auto it = m_storeObjects.find(object);
    if (it != m_storeObjects.end()) {
        WriteTag(it->second, false);
        return;
    }
    WriteClass(object->GetRuntimeClass());
    if (m_nMapCount >= dwBigClassTag) Throw(CArchiveException::badIndex);
    m_storeObjects.emplace(object, m_nMapCount++);  // before the data: back references resolve
    const_cast<CObject*>(object)->Serialize(*this);
}

// Returns the class for a new object, or null when the tag refers to an object, whose index then
// goes into objectTag. A class seen for the first time is looked up by name and appended to
// m_loadArray; a repeated one comes from there with the schema stored at its first use.
const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested, std::uint32_t* schemaOut,
                                         std::uint32_t* objectTag)
{
    CheckLoading();
    if (objectTag) *objectTag = 0;
    const auto wTag = ReadLE<std::uint16_t>();
    const CRuntimeClass* cls = nullptr;
    std::uint32_t schema = 0;
    if (wTag == wNewClassTag) {
        schema = ReadLE<std::uint16_t>();
        const auto nameLength = ReadLE<std::uint16_t>();
        std::string name(nameLength, '\0');
        ReadExact(name.data(), name.size());
        cls = m_pRegistry->Find(name);
        if (cls == nullptr) Throw(CArchiveException::badClass);
        // A versionable class may load another schema, since its Serialize can ask for the number
        // through GetObjectSchema.
        if (!cls->IsVersionable() && cls->GetSchemaNumber() != schema) Throw(CArchiveException::badSchema);
        if (m_nMapCount >= dwBigClassTag) Throw(CArchiveException::badIndex);
        LoadEntry entry;
        entry.cls = cls;
        entry.schema = schema;
        m_loadArray.push_back(entry);
        ++m_nMapCount;
    } else {
        std::uint32_t tag = 0;
        if (wTag == wBigObjectTag)
            tag = ReadLE<std::uint32_t>();
        else
            tag = (static_cast<std::uint32_t>(wTag & wClassTag) << 16) | (wTag & ~wClassTag);
        // Both tag forms are now alike: the 16-bit class flag was moved up 16 places to the
        // position of dwBigClassTag.
        if (!(tag & dwBigClassTag)) {  // an object reference (or null): the caller's business
            if (!objectTag)            // a class was expected
                Throw(CArchiveException::badIndex);
            *objectTag = tag;
            return nullptr;
        }
        const std::uint32_t index = tag & ~dwBigClassTag;
        // The tag comes from the file, so index 0, an index not yet given out and the slot of an
        // object are all refused.
        if (index == 0 || index >= m_loadArray.size() || m_loadArray[index].cls == nullptr)
            Throw(CArchiveException::badIndex);
        cls = m_loadArray[index].cls;
        schema = m_loadArray[index].schema;
    }
    if (requested && !cls->IsDerivedFrom(requested)) Throw(CArchiveException::badClass);
    if (schemaOut) *schemaOut = schema;
    return cls;
}

namespace {

// The lowest address nested reads may reach: the bottom of the current
// thread's stack plus a reserve (at most half of what is left); a fixed
// budget below the first frame when the stack is unknown.
std::uintptr_t StackFloor(std::uintptr_t frame, std::size_t reserve)
{
    constexpr std::size_t kFallbackBudget = 512 * 1024;
    // The stack bottom of this thread; asking the system can be slow (the
    // main thread's answer comes from /proc), so it is asked once per thread.
    thread_local const std::uintptr_t low = [] {
        std::uintptr_t bottom = 0;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* address = nullptr;
            std::size_t size = 0;
            if (pthread_attr_getstack(&attr, &address, &size) == 0) bottom = reinterpret_cast<std::uintptr_t>(address);
            pthread_attr_destroy(&attr);
        }
        return bottom;
    }();
    // The stack grows downwards, so a bottom at or above the frame cannot belong to it, and the
    // fixed budget applies.
    if (low == 0 || low >= frame) return frame > kFallbackBudget ? frame - kFallbackBudget : 0;
    // With 100 KB left and a reserve of 256 KB, the floor lies 50 KB above the bottom, so a small
    // stack still permits some nesting.
    return low + std::min(reserve, (frame - low) / 2);
}

// Restores the depth on a throw as well as on a return.
struct DepthGuard {
    unsigned& depth;
    explicit DepthGuard(unsigned& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

}  // namespace

// Lists objects made by ReadObject, not those given to MapObject; classes and objects whose failed
// read cleared their slot have no pointer and are skipped.
std::vector<CObject*> CArchive::GetCreatedObjects() const
{
    std::vector<CObject*> objects;
    for (const LoadEntry& entry : m_loadArray)
        if (entry.object && entry.created) objects.push_back(entry.object);
    return objects;
}

// Reads one object, and through its Serialize any nested ones. A new object is returned with
// ownership, but a back reference returns the pointer handed out before, so a caller must not
// delete each result blindly.
CObject* CArchive::ReadObject(const CRuntimeClass* requested)
{
    CheckLoading();
    const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    // Only the outermost call measures the stack; nested calls compare their frame with that
    // floor.
    if (m_depth == 0) m_stackFloor = StackFloor(frame, kStackReserve);
    // Checked before the guard counts this level, so deeply nested data ends in an exception
    // instead of a stack overflow.
    if (m_depth >= m_maxDepth || frame < m_stackFloor) Throw(CArchiveException::genericException);
    DepthGuard guard(m_depth);

    std::uint32_t schema = 0;
    std::uint32_t objectTag = 0;
    const CRuntimeClass* cls = ReadClass(requested, &schema, &objectTag);
    if (cls == nullptr) {
        if (objectTag == 0) return nullptr;
        if (objectTag >= m_loadArray.size() || m_loadArray[objectTag].object == nullptr)
            Throw(CArchiveException::badIndex);
        CObject* object = m_loadArray[objectTag].object;
        if (requested && !object->IsKindOf(requested)) Throw(CArchiveException::badClass);
        return object;
    }

    std::unique_ptr<CObject> object(cls->CreateObject());
    if (!object) Throw(CArchiveException::badClass);
    if (m_nMapCount >= dwBigClassTag) Throw(CArchiveException::badIndex);
    // On load, the first object's class takes slot 1 and the object slot 2; another object of that
    // class takes just slot 3.
    const std::size_t slot = m_loadArray.size();
    LoadEntry entry;
    entry.object = object.get();
    entry.created = true;
    m_loadArray.push_back(entry);  // before the data: back and self references resolve
    ++m_nMapCount;

    // Nested reads overwrite the schema, so it is put back afterwards for an outer object that has
    // not asked for its own yet.
    const std::uint32_t savedSchema = m_nObjectSchema;
    m_nObjectSchema = schema;
    try {
        object->Serialize(*this);
    } catch (...) {
        m_nObjectSchema = savedSchema;
        if (m_keepFailed) {
            if (m_readListener) m_readListener->OnObjectRead(object.get());
            (void)object.release();
            // The object was released above, so it survives the throw, and its slot still lists it
            // in GetCreatedObjects for whoever must delete it.
            throw;
        }
        // The object dies with its failed read; later references to its
        // index (there are none after a throw) must not reach freed memory.
        m_loadArray[slot].object = nullptr;
        throw;
    }
    m_nObjectSchema = savedSchema;
    if (m_readListener) m_readListener->OnObjectRead(object.get());
    return object.release();
}
