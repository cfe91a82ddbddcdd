/*
 * Builds archive bytes by hand and runs real archives over memory files to load or store them. The
 * appending methods add to one vector and return the builder for chaining; wider values are made
 * of narrower ones, low part first, so the layout is little-endian on any machine. String lengths
 * go through LengthBody, where escape values announce a wider field. LoadArchive keeps the bytes,
 * file and archive alive together, while StoreBytes returns what a callback wrote.
 */
#include "testkit/ArchiveBytes.h"

#include <bit>

namespace vn::testkit {

ArchiveBytes& ArchiveBytes::Byte(std::uint8_t v)
{
    bytes_.push_back(v);
    return *this;
}

ArchiveBytes& ArchiveBytes::Word(std::uint16_t v)
{
    // The low byte goes first: 0x1234 becomes 34 12.
    Byte(static_cast<std::uint8_t>(v));
    return Byte(static_cast<std::uint8_t>(v >> 8));
}

ArchiveBytes& ArchiveBytes::Dword(std::uint32_t v)
{
    Word(static_cast<std::uint16_t>(v));
    return Word(static_cast<std::uint16_t>(v >> 16));
}

ArchiveBytes& ArchiveBytes::Qword(std::uint64_t v)
{
    Dword(static_cast<std::uint32_t>(v));
    return Dword(static_cast<std::uint32_t>(v >> 32));
}

ArchiveBytes& ArchiveBytes::Float(float v)
{
    return Dword(std::bit_cast<std::uint32_t>(v));
}
ArchiveBytes& ArchiveBytes::Double(double v)
{
    return Qword(std::bit_cast<std::uint64_t>(v));
}

ArchiveBytes& ArchiveBytes::Raw(std::string_view bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

ArchiveBytes& ArchiveBytes::Raw(const std::vector<std::uint8_t>& bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

ArchiveBytes& ArchiveBytes::Zeros(std::size_t count)
{
    bytes_.insert(bytes_.end(), count, 0);
    return *this;
}

ArchiveBytes& ArchiveBytes::Count(std::uint64_t count, LengthForm form)
{
    // 0xFFFF is itself the escape, so a count of 65535 already takes the wider form: FF FF, then
    // FF FF 00 00.
    if (form == LengthForm::Shortest)
        form = count < 0xFFFF ? LengthForm::Word : count < 0xFFFFFFFFu ? LengthForm::Dword : LengthForm::Qword;
    if (form == LengthForm::Byte || form == LengthForm::Word) return Word(static_cast<std::uint16_t>(count));
    Word(0xFFFF);
    if (form == LengthForm::Dword) return Dword(static_cast<std::uint32_t>(count));
    Dword(0xFFFFFFFFu);
    return Qword(count);
}

ArchiveBytes& ArchiveBytes::LengthBody(std::uint64_t length, LengthForm form)
{
    // The limits keep the escape values free: 254 fits one byte, but 255 becomes FF FF 00. The
    // word form stops below 0xFFFE because that word after FF is the wide-text marker of
    // WideLength, so 65534 takes the dword form.
    if (form == LengthForm::Shortest)
        form = length < 0xFF          ? LengthForm::Byte
               : length < 0xFFFE      ? LengthForm::Word
               : length < 0xFFFFFFFFu ? LengthForm::Dword
                                      : LengthForm::Qword;
    switch (form) {
    case LengthForm::Byte:
        return Byte(static_cast<std::uint8_t>(length));
    case LengthForm::Word:
        return Byte(0xFF).Word(static_cast<std::uint16_t>(length));
    case LengthForm::Dword:
        return Byte(0xFF).Word(0xFFFF).Dword(static_cast<std::uint32_t>(length));
    default:
        return Byte(0xFF).Word(0xFFFF).Dword(0xFFFFFFFFu).Qword(length);
    }
}

ArchiveBytes& ArchiveBytes::NarrowLength(std::uint64_t length, LengthForm form)
{
    return LengthBody(length, form);
}

ArchiveBytes& ArchiveBytes::WideLength(std::uint64_t length, LengthForm form)
{
    // The marker comes out as FF FE FF, so a length of three gives FF FE FF 03.
    Byte(0xFF).Word(0xFFFE);
    return LengthBody(length, form);
}

ArchiveBytes& ArchiveBytes::Narrow(std::string_view bytes, LengthForm form)
{
    NarrowLength(bytes.size(), form);
    return Raw(bytes);
}

ArchiveBytes& ArchiveBytes::Wide(std::u16string_view text, LengthForm form)
{
    // The length counts UTF-16 units, not bytes; each unit then takes two bytes.
    WideLength(text.size(), form);
    for (const char16_t c : text) Word(c);
    return *this;
}

ArchiveBytes& ArchiveBytes::NewClass(std::string_view name, std::uint16_t schema)
{
    Word(CArchive::wNewClassTag).Word(schema).Word(static_cast<std::uint16_t>(name.size()));
    return Raw(name);
}

ArchiveBytes& ArchiveBytes::ClassRef(std::uint32_t index, bool bigTag)
{
    // An index that reaches the escape value cannot use the short form. The class bit in the tag
    // is what tells this from an ObjectRef to the same index.
    if (!bigTag && index < CArchive::wBigObjectTag)
        return Word(static_cast<std::uint16_t>(CArchive::wClassTag | index));
    return Word(CArchive::wBigObjectTag).Dword(CArchive::dwBigClassTag | index);
}

ArchiveBytes& ArchiveBytes::ObjectRef(std::uint32_t index, bool bigTag)
{
    if (!bigTag && index < CArchive::wBigObjectTag) return Word(static_cast<std::uint16_t>(index));
    return Word(CArchive::wBigObjectTag).Dword(index);
}

// The members are built in declaration order, which matters here: the file uses the stored bytes
// and the archive uses the file.
LoadArchive::LoadArchive(std::vector<std::uint8_t> bytes, const CClassRegistry* registry)
    : bytes_(std::move(bytes)),
      file_(bytes_.empty() ? nullptr : bytes_.data(), static_cast<unsigned>(bytes_.size()), 0),
      archive_(std::make_unique<CArchive>(&file_, CArchive::load, 4096))
{
    if (registry) archive_->SetClassRegistry(registry);
}

std::uint64_t LoadArchive::Remaining()
{
    // A loading archive reads ahead into its buffer; Flush moves the file position back to the
    // first unread byte, without which buffered bytes would count as consumed.
    archive_->Flush();
    return file_.GetLength() - file_.GetPosition();
}

std::vector<std::uint8_t> StoreBytes(const std::function<void(CArchive&)>& body, const CClassRegistry* registry)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store, 4096);
        if (registry) ar.SetClassRegistry(registry);
        body(ar);
        // Closing writes the archive's buffered tail to the file, so it must come before the bytes
        // are taken.
        ar.Close();
    }
    return file.GetBytes();
}

}  // namespace vn::testkit
