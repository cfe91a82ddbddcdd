#pragma once
// A document module with programs: names, a current program and an opaque
// state block (chunk). Containers hold theirs in their patch manager.
// The program-file framing and the self-drawn face build on this class.
#include "document/CUG.h"

class CUG_with_patches : public CUG {
    DECLARE_SERIAL(CUG_with_patches)
public:
    CUG_with_patches() = default;
    explicit CUG_with_patches(Module_Info* type) : CUG(type) {}
    ~CUG_with_patches() override;

    virtual void OnProgramsChanged() {}
    virtual bool UsesChunks() { return true; }
    virtual void OpenEditorWindow() {}
    virtual void CopyCurrentProgram(int, int) {}
    virtual void SaveProgramFile(bool, const CString&) {}
    virtual void LoadProgramFile(bool, const CString&) {}
    virtual int32_t GetUniqueId() { return 0; }
    virtual int32_t GetVersion() { return 0; }
    virtual int GetProgram() { return 0; }
    virtual void SetProgram(int) {}
    virtual void SetProgramName(const CString&) {}
    virtual CString GetProgramName() { return CString(); }
    virtual CString GetProgramNameIndexed(int) { return CString(); }
    virtual int GetNumPrograms() { return 128; }
    // Size of the chunk written to *data (valid until the next call); 0 = none.
    virtual int GetChunk(void** data, bool program) {
        if (data) *data = nullptr;
        (void)program;
        return 0;
    }
    virtual int SetChunk(const void*, int, bool) { return 0; }
    virtual int GetEditorViewType() { return 128; }

    // Sends NOTIFY_REDRAW.
    void NotifyProgramsChanged();
    CString GetProgramNameList();
};
