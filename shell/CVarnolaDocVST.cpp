/*
 * Loads a project from the plug-in's own file: Open calls OpenProject, which reads the resource
 * and unscrambles it in place, and ReadProject turns the bytes into the root container. Whatever
 * was loaded before is deleted first, and a failed load ends with m_root null. Open and
 * ReadProject catch what is thrown below them, so callers go by the answer alone.
 */
#include "shell/CVarnolaDocVST.h"

#include "document/CContainer.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CMemFile.h"
#include "platform/resource/ProjectResource.h"
#include "platform/resource/ProjectScramble.h"
#include "platform/win/MessageBox.h"

#include <exception>
#include <new>

namespace {

constexpr unsigned kArchiveBufferSize = 4096;

CString BaseName(const std::filesystem::path& path)
{
    // The file name without folder and last extension: "Lead.dll" gives "Lead".
    return CString(path.stem().string());
}

CString DataFilePath(const std::filesystem::path& path)
{
    std::filesystem::path data = path;
    // This name is only text for the message; nothing here opens such a file.
    data.replace_extension(".dat");
    return CString(data.string());
}

void ShowLoadFailure(const std::filesystem::path& path, const char16_t* format, const CString& detail)
{
    CString text;
    // The format must take two strings, the plug-in's name and then the detail.
    text.Format(format, BaseName(path), detail);
    vn::win::ShowMessageBox(text.view(), u"", vn::win::MB_ICONEXCLAMATION);
}

}  // namespace

CVarnolaDocVST::~CVarnolaDocVST()
{
    // In a destructor this runs this class's version. It leaves m_root null, so the base
    // destructor does not delete the root a second time.
    DeleteContents();
}

bool CVarnolaDocVST::DeleteContents()
{
    delete m_root;
    m_root = nullptr;
    return false;
}

bool CVarnolaDocVST::Open(const std::filesystem::path& path) noexcept
{
    try {
        return OpenProject(path);
    } catch (...) {
        DeleteContents();
        return false;
    }
}

bool CVarnolaDocVST::OpenProject(const std::filesystem::path& path)
{
    DeleteContents();

    ProjectResource resource = ReadProjectResource(path.string());
    if (resource.status != ProjectResourceStatus::Found) {
        ReportMissingProject(path);
        return false;
    }
    std::vector<uint8_t> bytes = std::move(resource.bytes);
    UnscrambleProject(bytes.data(), bytes.size());
    return ReadProject(bytes, path);
}

void CVarnolaDocVST::ReportMissingProject(const std::filesystem::path& path) noexcept
{
    try {
        ShowLoadFailure(path, u"%s: Can't find plugin resource data. (%s)", DataFilePath(path));
    } catch (...) {}
}

bool CVarnolaDocVST::ReadProject(std::vector<uint8_t>& archive, const std::filesystem::path& path) noexcept
{
    DeleteContents();
    // An archive error ends the read here: nothing of the project is kept.
    auto fail = [&](const char16_t* why) noexcept {
        try {
            DeleteContents();
            // Replaced after the objects are gone, so no handles of a half-read project remain for
            // the next load.
            ResetHandleMap();
            ShowLoadFailure(path, u"%s: The plugin's project data is damaged. (%s)", CString(why));
        } catch (...) {
            m_root = nullptr;
        }
    };
    try {
        CMemFile file(archive.data(), static_cast<unsigned>(archive.size()), 0);
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        const bool read = Serialize(ar, m_root, false);
        ar.Close();
        file.Detach();
        // A false answer drops what was read, without a message from here.
        if (!read) DeleteContents();
        // A null root object reads without error but is no project.
        if (read && !m_root) fail(u"no patch");
    } catch (const std::bad_alloc&) {
        fail(u"out of memory");
    } catch (const std::exception& e) {
        // Owns the text that fail is given a pointer to, so it must live through the call.
        const CString what(e.what());
        fail(what.GetString());
    } catch (...) {
        fail(u"unknown error");
    }
    return m_root != nullptr;
}
