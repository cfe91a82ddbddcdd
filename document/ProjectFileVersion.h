#pragma once

#include <cstdint>

// The file version of the project archive being read. Every version-gated
// Serialize of a document class asks GetProjectFileVersion(); outside a read
// it answers CURRENT_FILE_VERSION. GUI thread (plug-in instances are built
// one at a time); the value itself is atomic so other threads may look.

inline constexpr int32_t CURRENT_FILE_VERSION = 115800;

int32_t GetProjectFileVersion() noexcept;

// Sets the global. Prefer ProjectFileVersionScope, which cannot leave a
// failed read's version behind.
void SetProjectFileVersion(int32_t version) noexcept;

// Sets the global for the length of one project read. A read that ends
// without Commit() (an error, an exception) puts the previous value back; a
// committed read leaves CURRENT_FILE_VERSION.
class ProjectFileVersionScope {
public:
    explicit ProjectFileVersionScope(int32_t version) noexcept;
    ~ProjectFileVersionScope();
    ProjectFileVersionScope(const ProjectFileVersionScope&) = delete;
    ProjectFileVersionScope& operator=(const ProjectFileVersionScope&) = delete;

    void Commit() noexcept { committed_ = true; }

private:
    int32_t previous_;
    bool committed_ = false;
};
