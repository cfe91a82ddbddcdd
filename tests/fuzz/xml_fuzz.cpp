// The XML reader and the module description reader, on any bytes: the
// parse ends, answers a position inside the text or null with a known
// error code, a tree it gives writes and reads again, and a description
// gives records or a reason.
// Input: one byte (0: the rest as UTF-8 text; 1: as UTF-16 units; 2: a
// module description in UTF-8; bit 4 set: force parse), then the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/text/CString.h"
#include "registry/ModuleDescriptionFile.h"
#include "registry/Module_Info3.h"
#include "registry/XmlNode.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void Parse(const std::u16string& text, bool force)
{
    auto document = XmlNode::MakeDocument();
    XmlParseInfo info = XmlDefaultParseInfo();
    info.force_parse = force;
    const char16_t* begin = text.c_str();
    const char16_t* end = begin + std::char_traits<char16_t>::length(begin);
    const char16_t* at = document->LoadDocument(begin, &info);
    if (at && (at < begin || at > end)) std::abort();
    if (info.error_occurred && (info.error_code < 1 || info.error_code > 4 || info.error_text.empty())) std::abort();
    if (info.error_position && (info.error_position < begin || info.error_position > end)) std::abort();
    if (!at) return;
    XmlWriteOptions options;
    options.new_lines = false;
    const std::u16string written = document->GetXml(options);
    auto again = XmlNode::MakeDocument();
    again->LoadDocument(written.c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    vn::fuzz::QuietMessages();
    const uint8_t mode = data[0] & 0x0F;
    const bool force = (data[0] & 0x10) != 0;
    ++data;
    --size;
    const std::string_view utf8(reinterpret_cast<const char*>(data), size);
    switch (mode % 3) {
    case 0:
        Parse(CString::FromUtf8(utf8).str(), force);
        break;
    case 1: {
        std::u16string text(size / 2, u'\0');
        if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
        Parse(text, force);
        break;
    }
    default: {
        const ModuleDescriptions read = ReadModuleDescriptions(CString(u"fuzz.vnm"), utf8);
        if (read.types.empty() == read.error.empty()) std::abort();
        break;
    }
    }
    return 0;
}
