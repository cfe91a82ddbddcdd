#pragma once
// A project read from a full document archive: the plug-in talks to the
// document's top container, its patch manager and its processing graph.
#include <memory>
#include <vector>

#include "shell/PluginProject.h"

class CContainer;
class CUG;
class CVarnolaAppBase;
class CVarnolaDocVST;
class PatchParameter_base;
class PluginPatchServices;

class DocumentProject final : public PluginProject {
public:
    // Takes a document that holds a top container; adds the plug-in's own
    // input and output modules to its root container and wires them to the
    // top container's pins.
    explicit DocumentProject(std::unique_ptr<CVarnolaDocVST> document);

    // Reads archive bytes (not scrambled); null when they hold no usable
    // project. reported: the document showed why (a read that failed); a
    // project without a top container is not reported there. library names
    // the plug-in in the document's messages.
    static std::unique_ptr<DocumentProject> Read(std::vector<uint8_t> bytes, CVarnolaAppBase* app,
                                                 const std::string& library, bool& reported);
    static std::unique_ptr<DocumentProject> Read(std::vector<uint8_t> bytes, CVarnolaAppBase* app);

    ~DocumentProject() override;
    // The document this project plays (GUI thread).
    CVarnolaDocVST* GetDocumentObject() const { return document_.get(); }
    void SetServices(PluginProjectServices* services) override;
    CString GetUniqueIdText() const override;
    CString GetVendor() const override;
    CString GetProduct() const override;
    int32_t GetPluginFlags() const override;
    bool GetCanMono() const override;
    int32_t GetProgramCount() const override;
    EditorSize GetEditorSize() const override;
    CString GetTitle() const override;
    bool HasPatchAutomatorInChain() const override;
    int CountAudioPlugs(int direction) const override;
    bool GetAudioPlugName(int direction, int index, CString& name) const override;
    bool HasMidiPlug(int direction) const override;
    int GetProgram() const override;
    void SetProgram(int program) override;
    void FollowAudioProgram(int program) override;
    CString GetProgramNameIndexed(int index) const override;
    void SetProgramName(const CString& name) override;
    void CopyCurrentProgram(int first, int last) override;
    int32_t GetChunk(void** data, bool isPreset) override;
    int32_t SetChunk(const void* data, int32_t size, bool isPreset) override;
    std::vector<ExportedParameter*> CreateVstParameters() override;
    CUG* GetPanelModule() const override;
    void CreatePanelView(CVisualOb& host) override;
    ug_container* CreateDspGraph(VnAudioMaster& master) override;
    void DeleteDspGraph() override;
    void ChangeProgramOnAudioThread(int program) noexcept override;
    void ReceiveDspMessage(int32_t handle, int32_t id, my_input_stream& stream) override;

private:
    class Parameter;
    void WireIoModules();

    // Declared first: the document's patch managers point at it until they go.
    std::unique_ptr<PluginPatchServices> patch_services_;
    std::unique_ptr<CVarnolaDocVST> document_;
    CContainer* top_ = nullptr;  // owned by the document
    PluginProjectServices* services_ = nullptr;
    std::vector<std::unique_ptr<Parameter>> parameters_;
    ug_container* graph_ = nullptr;  // owned here while the engine runs
};
