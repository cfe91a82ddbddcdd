/*
 * Moves programs and banks between a module and files. The load and save commands end in
 * LoadFxFile or SaveFxFile, where UsesChunks picks the chunk form handled here or the
 * parameter-list form left to subclasses. Both chunk routines get a path from ChooseFxFile first
 * and then exchange the opaque state through GetChunk or SetChunk. A load is followed by
 * OnProgramsChanged, so that a subclass can refresh what it shows.
 */
#include "document/CUG_with_patches.h"

#include "document/CVarnolaDocBase.h"
#include "document/DocumentApp.h"
#include "document/FourCharCodeText.h"
#include "document/NotificationCodes.h"
#include "document/PathText.h"
#include "parameters/DialogService.h"
#include "platform/mfc/CArchive.h"
#include "platform/win/Files.h"
#include "platform/win/MessageBox.h"

#include <string>

IMPLEMENT_SERIAL(CUG_with_patches, CUG, 1)

namespace {

constexpr int kMenuLoadBank = 34909;
constexpr int kMenuSaveBank = 34910;
constexpr int kMenuLoadProgram = 34911;
constexpr int kMenuSaveProgram = 34912;
constexpr int kMenuFirstProgram = 34928;  // program pop-up item n carries 34927 + n
// 35055 - 34928 + 1 = 128 items, so the pop-up can select programs 0 to 127.
constexpr int kMenuLastProgram = 35055;

// DoPatchCommand takes these as plain ints, so the numbers must stay in step with whatever passes
// them.
enum PatchCommand { CopyPrograms = 1, LoadProgram = 2, SaveProgram = 3, LoadBank = 4, SaveBank = 5 };

constexpr std::size_t kMaxErrorText = 1024;

FxFileKind KindOf(bool program)
{
    return program ? FxFileKind::Program : FxFileKind::Bank;
}

const char16_t* KindName(bool program)
{
    return program ? u"program" : u"bank";
}

std::filesystem::path OsPath(const CString& name)
{
    return std::filesystem::path(name.ToUtf8());
}

void ShowText(const CString& text, uint32_t type)
{
    vn::win::ShowMessageBox(text.view(), u"", type);
}

void ShowOpenFailure(const std::string& systemError)
{
    CString text;
    text.Format(u"Couldn't open file: %s", CString(std::string_view(systemError).substr(0, kMaxErrorText)));
    ShowText(text, vn::win::MB_ICONEXCLAMATION);
}

// The format must take two texts in this order: the kind's name, then the file name.
void ShowFileProblem(const char16_t* format, bool program, const CString& fileName)
{
    CString text;
    text.Format(format, KindName(program), fileName);
    ShowText(text, vn::win::MB_ICONEXCLAMATION);
}

}  // namespace

CUG_with_patches::~CUG_with_patches() = default;

void CUG_with_patches::OpenEditorWindow()
{
    // The plug-in's document opens no views of its own.
}

void CUG_with_patches::NotifyProgramsChanged()
{
    Notify(NOTIFY_REDRAW, nullptr);
}

int32_t CUG_with_patches::InitFxHeader(uint32_t* header, int sizeInBytes, uint32_t fileMagic)
{
    // Only whole words are touched: a size of 30 clears and fills 7 words (30 / 4) and leaves the
    // last 2 bytes alone.
    for (int i = 0; i < sizeInBytes / 4; ++i) header[i] = 0;
    // The last word is a count of 1 that a caller with another count overwrites afterwards, as
    // Ctl_VST_Plugin::SaveProgramFile does.
    const uint32_t words[] = {
        FX_CHUNK_MAGIC, 0, fileMagic, 1, static_cast<uint32_t>(GetUniqueId()), static_cast<uint32_t>(GetVersion()), 1};
    for (int i = 0; i < 7 && i < sizeInBytes / 4; ++i) header[i] = words[i];
    return GetVersion();
}

void CUG_with_patches::SaveFxFile(bool program, const CString& fileName)
{
    if (UsesChunks())
        SaveChunkFile(program, fileName);
    else
        SaveProgramFile(program, fileName);
}

void CUG_with_patches::LoadFxFile(bool program, const CString& fileName)
{
    if (UsesChunks())
        LoadChunkFile(program, fileName);
    else
        LoadProgramFile(program, fileName);
    // Runs after a cancelled or failed load too, since the load routines report nothing back; an
    // override must cope with programs that did not change.
    OnProgramsChanged();
}

DocumentApp* CUG_with_patches::App()
{
    CVarnolaDocBase* document = GetDocument();
    return document ? document->GetApp() : nullptr;
}

int CUG_with_patches::BrowseForFxFile(bool open, FxFileKind kind, CString& fileName)
{
    DocumentApp* app = App();
    return app ? app->BrowseForFile(open, CString(FxFileExtension(kind)), fileName) : vn::win::IDCANCEL;
}

CString CUG_with_patches::ChooseFxFile(const CString& fileName, FxFileKind kind, bool read)
{
    const CString extension(FxFileExtension(kind));
    CString name = fileName;
    // A given name skips the dialog. A cancel leaves through the empty result, which the callers
    // take as the sign to stop without a message.
    if (name.IsEmpty() && BrowseForFxFile(read, kind, name) != vn::win::IDOK) return {};
    if (name.IsEmpty()) return {};
    // The dialog names a file in the data folder relative to it.
    if (DocumentApp* app = App()) return app->ResolveFilename(name, extension);
    // Without an application there is no data folder to resolve against, so only the extension is
    // added: "lead" becomes "lead.fxp" for a program.
    if (!HasExtension(name)) name += CString(u".") + extension;
    return name;
}

void CUG_with_patches::SaveChunkFile(bool program, const CString& fileName)
{
    const CString name = ChooseFxFile(fileName, KindOf(program), false);
    if (name.IsEmpty()) return;

    // The chunk first: a module with nothing to save leaves an existing file
    // as it is.
    void* data = nullptr;
    const int size = GetChunk(&data, program);
    if (size <= 0 || !data) {
        ShowText(CString(u"Save Disabled by plugin"), vn::win::MB_OK);
        return;
    }

    FxHeader header;
    header.fileMagic = FxFileMagic(KindOf(program));
    header.pluginId = static_cast<uint32_t>(GetUniqueId());
    header.pluginVersion = static_cast<uint32_t>(GetVersion());
    // A program file counts 1; a bank counts the module's programs, 128 unless a subclass says
    // otherwise.
    header.programCount = program ? 1u : static_cast<uint32_t>(GetNumPrograms());
    const std::string programName = program ? GetProgramName().ToUtf8() : std::string();
    // data still points into the module's buffer here, so no second GetChunk may come between the
    // call above and this copy.
    const std::vector<uint8_t> file = WriteChunkFile(
        KindOf(program), header, programName, {static_cast<const uint8_t*>(data), static_cast<std::size_t>(size)});

    std::string error;
    if (!vn::win::WriteWholeFile(OsPath(name), file, &error)) ShowOpenFailure(error);
}

void CUG_with_patches::LoadChunkFile(bool program, const CString& fileName)
{
    const CString name = ChooseFxFile(fileName, KindOf(program), true);
    if (name.IsEmpty()) return;

    std::string error;
    const std::optional<uint64_t> length = vn::win::FileSize(OsPath(name), &error);
    if (!length) {
        ShowOpenFailure(error);
        return;
    }
    // Checked before the read, so that an oversized file is never brought into memory.
    if (*length > FX_MAX_FILE_SIZE) {
        ShowFileProblem(u"This %s file is too large to load: %s", program, name);
        return;
    }
    const std::optional<std::vector<uint8_t>> bytes = vn::win::ReadWholeFile(OsPath(name), &error);
    if (!bytes) {
        ShowOpenFailure(error);
        return;
    }

    FxChunkFile parsed;
    const FxReadStatus status = ParseChunkFile(KindOf(program), *bytes, parsed);
    if (status == FxReadStatus::TooShort) {
        ShowFileProblem(u"This %s file is too short to hold its header: %s", program, name);
        return;
    }
    if (status == FxReadStatus::NotAChunkFile) {
        ShowFileProblem(u"This is not a %s file of chunk form: %s", program, name);
        return;
    }
    // The identifier is compared before truncation is reported, so a file of another plug-in is
    // called incompatible even when it is cut short as well.
    if (!IsCompatibleFxId(parsed.header.pluginId, static_cast<uint32_t>(GetUniqueId()))) {
        ShowText(CString(u"This file not compatible - ") + FourCharCodeToText(parsed.header.pluginId), vn::win::MB_OK);
        return;
    }
    if (status == FxReadStatus::ChunkTruncated) {
        ShowFileProblem(u"This %s file is shorter than the data its header declares: %s", program, name);
        return;
    }

    // The name goes in before the state, so whatever SetChunk does to the name has the last word.
    if (program) SetProgramName(CString(std::string_view(parsed.programName)));
    // SetChunk may keep no pointer into the buffer; a copy keeps the
    // file bytes' lifetime out of its contract.
    std::vector<uint8_t> chunk(parsed.chunk.begin(), parsed.chunk.end());
    SetChunk(chunk.data(), static_cast<int>(chunk.size()), program);
}

void CUG_with_patches::DoPatchCommand(int command)
{
    switch (command) {
    case CopyPrograms:
        GetDialogService().CopyPrograms(*this);
        break;
    case LoadProgram:
        LoadFxFile(true, CString());
        break;
    case SaveProgram:
    case SaveBank: {
        const bool program = command == SaveProgram;
        // The dialog runs here because it starts from a proposed name: title "Lead" with current
        // program "Init" gives "Lead - Init". SaveFxFile then receives the chosen name and has no
        // need to ask again.
        CString name = GetTitle();
        if (program) name += CString(u" - ") + GetProgramNameIndexed(GetProgram());
        if (BrowseForFxFile(false, KindOf(program), name) == vn::win::IDOK) SaveFxFile(program, name);
        break;
    }
    case LoadBank:
        LoadFxFile(false, CString());
        break;
    default:
        break;
    }
}

CString CUG_with_patches::GetProgramNameList()
{
    CString list;
    const int count = GetNumPrograms();
    // Two programs A and B give "A,B," with the closing comma kept; no programs give an empty
    // text.
    for (int i = 0; i < count; ++i) list.AppendFormat(u"%s,", GetProgramNameIndexed(i));
    return list;
}

void CUG_with_patches::OnMenuCommand(int data, int commandId)
{
    switch (commandId) {
    case kMenuLoadBank:
        LoadFxFile(false, CString());
        return;
    case kMenuSaveBank:
    case kMenuSaveProgram:
        // The empty name makes the save routine ask for a file through ChooseFxFile.
        SaveFxFile(commandId == kMenuSaveProgram, CString());
        return;
    case kMenuLoadProgram:
        LoadFxFile(true, CString());
        return;
    default:
        break;
    }
    // 34928 selects program 0 and 34930 program 2. The number is not compared with GetNumPrograms
    // here, so SetProgram must cope with one past its list.
    if (commandId >= kMenuFirstProgram && commandId <= kMenuLastProgram) {
        SetProgram(commandId - kMenuFirstProgram);
        return;
    }
    CUG::OnMenuCommand(data, commandId);
}
