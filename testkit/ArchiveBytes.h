#pragma once
// Builders for hand-written archive fixtures and small helpers that load or
// store through a real CArchive over a CMemFile. Test use only.

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CMemFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace vn::testkit {

// The length prefix forms of archive strings: the shortest that fits, or a
// given one (a longer form than needed is valid input too).
enum class LengthForm { Shortest, Byte, Word, Dword, Qword };

class ArchiveBytes {
public:
    ArchiveBytes& Byte(std::uint8_t v);
    ArchiveBytes& Word(std::uint16_t v);
    ArchiveBytes& Dword(std::uint32_t v);
    ArchiveBytes& Int(std::int32_t v) { return Dword(static_cast<std::uint32_t>(v)); }
    ArchiveBytes& Short(std::int16_t v) { return Word(static_cast<std::uint16_t>(v)); }
    ArchiveBytes& Qword(std::uint64_t v);
    ArchiveBytes& Float(float v);
    ArchiveBytes& Double(double v);
    ArchiveBytes& Raw(std::string_view bytes);
    ArchiveBytes& Raw(const std::vector<std::uint8_t>& bytes);
    ArchiveBytes& Zeros(std::size_t count);
    ArchiveBytes& Append(const ArchiveBytes& other) { return Raw(other.bytes_); }

    // Counts: WORD, escaped by 0xFFFF to DWORD (form Dword forces the escape).
    ArchiveBytes& Count(std::uint64_t count, LengthForm form = LengthForm::Shortest);

    // String length prefixes and whole strings.
    ArchiveBytes& NarrowLength(std::uint64_t length, LengthForm form = LengthForm::Shortest);
    ArchiveBytes& WideLength(std::uint64_t length, LengthForm form = LengthForm::Shortest);
    ArchiveBytes& Narrow(std::string_view bytes, LengthForm form = LengthForm::Shortest);
    ArchiveBytes& Wide(std::u16string_view text, LengthForm form = LengthForm::Shortest);
    // The form the archive writes (wide).
    ArchiveBytes& Text(std::u16string_view text) { return Wide(text); }

    // Object protocol tags.
    ArchiveBytes& NullObject() { return Word(0); }
    ArchiveBytes& NewClass(std::string_view name, std::uint16_t schema);
    ArchiveBytes& ClassRef(std::uint32_t index, bool bigTag = false);
    ArchiveBytes& ObjectRef(std::uint32_t index, bool bigTag = false);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }

private:
    ArchiveBytes& LengthBody(std::uint64_t length, LengthForm form);
    std::vector<std::uint8_t> bytes_;
};

// A loading archive over a copy of the bytes.
class LoadArchive {
public:
    explicit LoadArchive(std::vector<std::uint8_t> bytes, const CClassRegistry* registry = nullptr);
    explicit LoadArchive(const ArchiveBytes& bytes, const CClassRegistry* registry = nullptr)
        : LoadArchive(bytes.bytes(), registry)
    {}
    CArchive& ar() { return *archive_; }
    CMemFile& file() { return file_; }
    // Bytes not yet consumed by the archive.
    std::uint64_t Remaining();

private:
    std::vector<std::uint8_t> bytes_;
    CMemFile file_;
    std::unique_ptr<CArchive> archive_;
};

// The bytes a storing archive writes from body.
std::vector<std::uint8_t> StoreBytes(const std::function<void(CArchive&)>& body,
                                     const CClassRegistry* registry = nullptr);

// Loads one object of class T (or derived) from bytes; null for the null
// tag. The caller owns the result; archive exceptions pass through.
template <class T>
std::unique_ptr<T> LoadObject(const std::vector<std::uint8_t>& bytes, const CClassRegistry& registry,
                              const CRuntimeClass* cls = nullptr)
{
    LoadArchive load(bytes, &registry);
    std::unique_ptr<CObject> object(load.ar().ReadObject(cls));
    if (auto* typed = dynamic_cast<T*>(object.get())) {
        object.release();
        return std::unique_ptr<T>(typed);
    }
    return nullptr;
}

// Stores object and loads it back (the classes it holds must be in registry).
template <class T>
std::unique_ptr<T> RoundTripObject(const T& object, const CClassRegistry& registry)
{
    const auto bytes = StoreBytes([&](CArchive& ar) { ar.WriteObject(&object); });
    return LoadObject<T>(bytes, registry, object.GetRuntimeClass());
}

}  // namespace vn::testkit
