#pragma once
// The skin list of a project as the document record reads and writes it.
// Skins belong to the panel layer, which implements this; the start-up
// installs the process-wide list. GUI thread only.

class CArchive;
class CObject;

class ProjectSkins {
public:
    // Loading appends the archive's skins; storing writes them.
    virtual void Serialize(CArchive& ar) = 0;
    // Whether an object read from an archive (a style, an image) now
    // belongs to a skin, so that a failed read must not delete it.
    virtual bool HoldsObject(const CObject* object) const = 0;

protected:
    ~ProjectSkins() = default;
};

// The list project reads go to (not owned); null: a project that carries
// skins is refused.
void SetProjectSkins(ProjectSkins* skins) noexcept;
ProjectSkins* GetProjectSkins() noexcept;
