#pragma once

#include "document/CVarnolaDocBase.h"

#include <cstdint>
#include <filesystem>
#include <vector>

// The plug-in's document: loads the project embedded in the engine library.
class CVarnolaDocVST : public CVarnolaDocBase {
public:
    using CVarnolaDocBase::CVarnolaDocBase;
    ~CVarnolaDocVST() override;

    // Deletes the root container; answers false.
    bool DeleteContents() override;

    // Loads the project embedded in the library file at path (the plug-in's
    // own file). Answers true when a root container exists afterwards. Every
    // failure (no project, a newer file version, a damaged project) is
    // reported in a message box and leaves no root container; no exception
    // leaves this call.
    bool Open(const std::filesystem::path& path) noexcept;

    // Reads an unscrambled project archive (Open's last step). The same
    // failure handling; path names the plug-in in messages.
    bool ReadProject(std::vector<uint8_t>& archive, const std::filesystem::path& path) noexcept;

    // The message Open shows for a library file without a project.
    static void ReportMissingProject(const std::filesystem::path& path) noexcept;

private:
    bool OpenProject(const std::filesystem::path& path);
};
