#include "document/DocumentRecord.h"

#include "document/CContainer.h"
#include "document/ProjectFileVersion.h"
#include "document/ProjectSkins.h"
#include "platform/mfc/CException.h"
#include "registry/Module_Info.h"
#include "registry/imbedded_file.h"

#include <array>

namespace {

// First versions (or ranges) of the rows of the record.
constexpr int32_t kEmbeddedFilesAfter = 82;
constexpr int32_t kOptionAAfter = 8;
constexpr int32_t kOptionBFrom = 111000;
constexpr int32_t kSettingsAfter = 55;  // rows from the unique ID to the skin list
constexpr int32_t kTextCAfter = 61;
constexpr int32_t kOptionCAfter = 57;
constexpr int32_t kCanMonoAfter = 63;
constexpr int32_t kEditorSizeAfter = 56;
constexpr int32_t kPluginFieldsAfter = 68;  // rows from the flags to the product text
constexpr int32_t kVendorAfter = 70;
constexpr int32_t kTextDAfter = 85;
constexpr int32_t kSpareByteAfter = 95272;
constexpr int32_t kModuleInfosAfter = 110000;

// Bounds (exclusive) of rows that only old versions carry.
constexpr bool ObsoleteTextA(int32_t v)
{
    return v > 15 && v < 49;
}
constexpr bool ObsoleteBlocks(int32_t v)
{
    return v > 20 && v < 48;
}
constexpr bool ObsoleteValue(int32_t v)
{
    return v > 19 && v < 94960;
}
constexpr bool ObsoleteSkip(int32_t v)
{
    return v > 44;
}
constexpr bool ObsoleteTextB(int32_t v)
{
    return v > 68 && v < 94400;
}

constexpr int32_t kDefaultProgramCount = 16;  // projects without a stored count

void SkipBytes(CArchive& ar, unsigned size)
{
    std::array<uint8_t, 64> scratch{};
    while (size > 0) {
        const unsigned n = size < scratch.size() ? size : static_cast<unsigned>(scratch.size());
        ar.ReadExact(scratch.data(), n);
        size -= n;
    }
}

bool ReadBool(CArchive& ar)
{
    int32_t value = 0;
    ar >> value;
    return value != 0;
}

CString ReadText(CArchive& ar)
{
    CString text;
    ar >> text;
    return text;
}

// The list of embedded files: a count, then that many imbedded_file objects.
// Any other class is refused (it would later be taken for a file).
void ReadEmbeddedFiles(CArchive& ar, CObList& files)
{
    const uint64_t count = ar.ReadCount();
    for (uint64_t i = 0; i < count; ++i) {
        imbedded_file* file = ReadArchivedObject<imbedded_file>(ar, RUNTIME_CLASS(imbedded_file));
        if (!file) continue;
        if (files.Find(file))  // a reference to a file already listed: owned once
            AfxThrowArchiveException(CArchiveException::badIndex);
        files.AddTail(file);
    }
}

}  // namespace

void ReadDocumentHeader(CArchive& ar, int32_t v, bool importing, DocumentSettings& s, CObList& embeddedFiles)
{
    if (v > kEmbeddedFilesAfter) ReadEmbeddedFiles(ar, embeddedFiles);
    if (ObsoleteTextA(v)) ReadText(ar);
    if (ObsoleteBlocks(v)) SkipBytes(ar, 3 * 60);

    CString name = ReadText(ar);
    bool optionA = v > kOptionAAfter ? ReadBool(ar) : false;
    bool optionB = v >= kOptionBFrom ? ReadBool(ar) : true;
    if (!importing) {
        s.projectName = name;
        s.optionA = optionA;
        s.optionB = optionB;
    }
    if (ObsoleteValue(v)) {
        int32_t obsolete = 0;
        ar >> obsolete;
    }
    if (ObsoleteSkip(v)) SkipBytes(ar, 4);

    s.optionC = false;
    s.canMono = true;
    s.pluginFlags = 0;
    s.programCount = kDefaultProgramCount;
    if (v <= kSettingsAfter) return;

    s.uniqueId = ReadText(ar);
    if (v > kTextCAfter) {
        CString textC = ReadText(ar);
        if (!importing) s.textC = textC;
    }
    if (v > kOptionCAfter) {
        s.optionC = ReadBool(ar);
        s.aboutText = ReadText(ar);
    }
    if (v > kCanMonoAfter) s.canMono = ReadBool(ar);
    if (v > kEditorSizeAfter) {
        // Both or neither: a record cut inside the size leaves it as it was.
        int32_t width = 0;
        int32_t height = 0;
        ar >> width >> height;
        s.editorWidth = width;
        s.editorHeight = height;
    }
    if (v > kPluginFieldsAfter) {
        ar >> s.pluginFlags;
        ar >> s.programCount;
        if (v > kVendorAfter) s.vendorText = ReadText(ar);
        if (v > kTextDAfter) {
            CString textD = ReadText(ar);
            if (!importing) s.textD = textD;
        }
        if (ObsoleteTextB(v)) ReadText(ar);
        CString product = ReadText(ar);
        if (!importing) s.productText = product;
    }
    if (ReadBool(ar)) {
        ProjectSkins* skins = GetProjectSkins();
        if (!skins) AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
        skins->Serialize(ar);
    }
    if (v > kSpareByteAfter) {
        uint8_t ignored = 0;
        ar >> ignored;
    }
}

void WriteDocumentHeader(CArchive& ar, const DocumentSettings& s, const CObList& embeddedFiles, ProjectSkins* skins)
{
    ar.WriteCount(static_cast<uint64_t>(embeddedFiles.GetCount()));
    for (POSITION pos = embeddedFiles.GetHeadPosition(); pos;) ar.WriteObject(embeddedFiles.GetNext(pos));
    ar << s.projectName;
    ar << int32_t{s.optionA};
    ar << int32_t{s.optionB};
    ar << int32_t{0};  // the 4 bytes every version above 44 skips
    ar << s.uniqueId;
    ar << s.textC;
    ar << int32_t{s.optionC};
    ar << s.aboutText;
    ar << int32_t{s.canMono};
    ar << s.editorWidth << s.editorHeight;
    ar << s.pluginFlags << s.programCount;
    ar << s.vendorText;
    ar << s.textD;
    ar << s.productText;
    ar << int32_t{skins ? 1 : 0};  // whether a skin list follows
    if (skins) skins->Serialize(ar);
    ar << uint8_t{0};
}

void WriteProjectArchive(CArchive& ar, const DocumentSettings& settings, const CObList& embeddedFiles,
                         const CContainer* root, const std::vector<const Module_Info*>& types, ProjectSkins* skins)
{
    ProjectFileVersionScope scope(CURRENT_FILE_VERSION);  // the nested writers gate on it
    ar << int32_t{CURRENT_FILE_VERSION};
    WriteDocumentHeader(ar, settings, embeddedFiles, skins);
    ar.WriteObject(root);
    static_assert(CURRENT_FILE_VERSION > kModuleInfosAfter);
    for (const Module_Info* type : types) ar.WriteObject(type);
    ar.WriteObject(nullptr);
}
