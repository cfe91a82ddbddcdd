#pragma once

// A document module with programs: a numbered list of stored settings, a
// current program and an opaque state block (chunk) that program (fxp) and
// bank (fxb) files carry. Subclasses: containers and the hosted VST module.
// GUI thread only.

#include "document/CUG.h"
#include "document/ProgramFile.h"
#include "document/hasOwnerDrawn.h"

#include <cstdint>
#include <vector>

class DocumentApp;

class CUG_with_patches : public CUG, public hasOwnerDrawn {
    DECLARE_SERIAL(CUG_with_patches)

public:
    CUG_with_patches() : hasOwnerDrawn(this, true) {}
    explicit CUG_with_patches(Module_Info* type) : CUG(type), hasOwnerDrawn(this, true) {}
    ~CUG_with_patches() override;

    virtual void OnProgramsChanged() {}
    // True: program files hold a chunk (SaveChunkFile / LoadChunkFile).
    virtual bool UsesChunks() { return true; }
    virtual void OpenEditorWindow();
    virtual void CopyCurrentProgram(int /*first*/, int /*last*/) {}
    // Parameter-list form, for modules whose UsesChunks is false.
    virtual void SaveProgramFile(bool /*program*/, const CString& /*fileName*/) {}
    virtual void LoadProgramFile(bool /*program*/, const CString& /*fileName*/) {}
    virtual int32_t GetUniqueId() { return 0; }  // four-character code
    virtual int32_t GetVersion() { return 0; }
    virtual int GetProgram() { return 0; }
    virtual void SetProgram(int /*program*/) {}
    virtual void SetProgramName(const CString& /*name*/) {}
    virtual CString GetProgramName() { return {}; }
    virtual CString GetProgramNameIndexed(int /*index*/) { return {}; }
    virtual int GetNumPrograms() { return 128; }
    // The current program's (program = true) or the whole bank's state.
    // *data stays valid until the next GetChunk; 0 = nothing to save.
    virtual int GetChunk(void** data, bool /*program*/)
    {
        if (data) *data = nullptr;
        return 0;
    }
    virtual int SetChunk(const void* /*data*/, int /*size*/, bool /*program*/) { return 0; }
    virtual int GetEditorViewType() { return 128; }

    // data: the view mask of the visual the command came from (the order in
    // which panel objects hand commands on).
    void OnMenuCommand(int data, int commandId) override;

    void NotifyProgramsChanged();

    // The face in the structure view: program number and name, the "EDIT"
    // button that opens the editor and the triangle that pops the program
    // list.
    void CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* owners) override;
    void OnLButtonUp(CVisualOb* face, unsigned flags, int x, int y) override;
    void OnPaint(CVisualOb* face, CDC& dc) override;
    CSize GetDefaultSize() override { return CSize(kFaceWidth, kFaceHeight); }
    static constexpr int kFaceWidth = 128;
    static constexpr int kFaceHeight = 50;
    // The program triangle's corners: (left, top), (right, top), (middle, bottom).
    static constexpr int kTriangleLeft = 118;
    static constexpr int kTriangleRight = 126;
    static constexpr int kTriangleTop = 2;
    static constexpr int kTriangleBottom = 6;
    // The "EDIT" button's right edge and top.
    static constexpr int kEditRight = 126;
    static constexpr int kEditTop = 20;
    // Zeroes header and fills its first seven words in host order: "CcnK", 0,
    // the magic, 1, GetUniqueId, GetVersion, 1. Answers the plug-in version.
    int32_t InitFxHeader(uint32_t* header, int sizeInBytes, uint32_t fileMagic);
    void SaveFxFile(bool program, const CString& fileName);
    void LoadFxFile(bool program, const CString& fileName);
    void SaveChunkFile(bool program, const CString& fileName);
    void LoadChunkFile(bool program, const CString& fileName);
    void DoPatchCommand(int command);
    // Every program name followed by ",".
    CString GetProgramNameList();

protected:
    // Paints the program face; the skin's "tty" style is selected by the caller.
    void PaintProgramFace(CDC& dc);
    // Selects the skin's "tty" style for the face's text while alive.
    class FaceFont {
    public:
        FaceFont(CVisualOb* face, CDC& dc);
        ~FaceFont();
        FaceFont(const FaceFont&) = delete;
        FaceFont& operator=(const FaceFont&) = delete;

    private:
        CDC& dc_;
        vn::gdi::HGDIOBJ old_font_ = nullptr;
        vn::gdi::COLORREF old_colour_ = 0;
        int old_mode_ = 0;
    };

    // The buffer behind the last GetChunk of a subclass that builds one.
    std::vector<uint8_t> m_chunkBuffer;

    // A path for the operation: the given name, or the file dialog's choice
    // (empty when cancelled); completed with the kind's extension and, in a
    // document, placed in the data folder when it names no folder.
    CString ChooseFxFile(const CString& fileName, FxFileKind kind, bool read);
    // The application of the module's document; null outside one.
    DocumentApp* App();

private:
    // The application's file dialog for the kind; IDCANCEL without one.
    int BrowseForFxFile(bool open, FxFileKind kind, CString& fileName);

    struct ButtonRect {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    } m_editButton;
};
