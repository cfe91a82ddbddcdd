/*
 * Plays a project that lives in a document, by passing the plug-in's questions and changes on to
 * the document's top container and its patch manager. Read loads the document, and the constructor
 * then wires input and output modules around the top container. CreateDspGraph builds the audio
 * side from the root container, and DeleteDspGraph takes it down again, in the destructor at the
 * latest. SetServices belongs before CreateDspGraph, because the patch host is handed to the audio
 * side only while the graph is being built. Most forwarding calls use the top container unchecked,
 * so it must exist.
 */
#include "shell/DocumentProject.h"

#include "document/CContainer.h"
#include "document/CUG.h"
#include "document/UniqueSnowflake.h"
#include "document/UniqueSnowflakeMap.h"
#include "engine/PinDescription.h"
#include "engine/VnAudioMaster.h"
#include "engine/ug_container.h"
#include "graph/ContainerGraph.h"
#include "gui/CVisualOb.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter_base.h"
#include "parameters/dsp_patch_manager.h"
#include "registry/IPlug.h"
#include "registry/ModuleRegistry.h"
#include "shell/CVarnolaAppBase.h"
#include "shell/CVarnolaDocVST.h"
#include "shell/PluginPatchServices.h"

// Presents one patch parameter to the plug-in without keeping a value of its own. The pointer is
// borrowed, so these objects must go before the document whose patch manager owns the parameter.
class DocumentProject::Parameter final : public ExportedParameter {
public:
    explicit Parameter(PatchParameter_base* p) : p_(p) {}
    CString GetName() const override { return p_->GetName(); }
    CString GetDisplayText() const override { return p_->GetDisplayText(); }
    float GetNormalized() const override { return p_->GetNormalized(); }
    void SetNormalized(float value) override { p_->SetNormalized(value); }
    void SetNormalizedFromHost(float value) override
    {
        // A change from the host goes through the patch manager, which is told which parameter it
        // concerns; a parameter without a manager takes the value directly.
        if (CPatchManager* manager = p_->GetManager())
            manager->SetNormalizedFromHost(p_, value);
        else
            p_->SetNormalized(value);
    }
    bool IsPersistent() const override { return p_->IsStored(); }
    bool IsPrivate() const override { return p_->IsPrivate(); }
    bool IsQuietToHost() const override { return p_->IsQuietToHost(); }
    void SetHostIndex(int32_t index) override { p_->SetHostIndex(index); }
    // The qualified name selects UniqueSnowflake's own version and bypasses virtual dispatch.
    int32_t GetHandle() const override { return p_->UniqueSnowflake::GetHandle(); }

private:
    PatchParameter_base* p_;  // owned by the patch manager
};

namespace {

// Every audio-side patch memory of the tree reaches the plug-in object.
void LinkPatchHosts(CContainer* container, dsp_patch_host* host)
{
    // Ends the recursion: the cast below gives null for each child that is not a container.
    if (container == nullptr) return;
    // A container without an audio-side container or patch manager is passed over, but its
    // children are still visited.
    if (auto* dsp = dynamic_cast<ug_container*>(container->GetDspModule()))
        if (dsp_patch_manager* pm = DspPatchManagerOf(*dsp)) pm->host = host;
    // GetNextModule moves pos on, which is why the loop has no step of its own.
    for (POSITION pos = container->GetFirstModulePosition(); pos;)
        LinkPatchHosts(dynamic_cast<CContainer*>(container->GetNextModule(pos)), host);
}

}  // namespace

std::unique_ptr<DocumentProject> DocumentProject::Read(std::vector<uint8_t> bytes, CVarnolaAppBase* app,
                                                       const std::string& library, bool& reported)
{
    auto document = std::make_unique<CVarnolaDocVST>(app);
    // Set before loading, so the caller finds a definite value on every return: null with true
    // means the user has seen the reason, null with false means the caller still has to tell.
    reported = false;
    if (!document->ReadProject(bytes, library)) {
        reported = true;
        return nullptr;
    }
    if (document->GetTopContainer() == nullptr) return nullptr;
    return std::make_unique<DocumentProject>(std::move(document));
}

std::unique_ptr<DocumentProject> DocumentProject::Read(std::vector<uint8_t> bytes, CVarnolaAppBase* app)
{
    bool reported = false;
    // For callers that do not need to know whether a failure was already shown; the flag is
    // dropped here.
    return Read(std::move(bytes), app, "vn_vst", reported);
}

// top_ is declared after document_, so it is read from the member that already holds the document,
// not from the emptied argument.
DocumentProject::DocumentProject(std::unique_ptr<CVarnolaDocVST> document)
    : document_(std::move(document)), top_(document_->GetTopContainer())
{
    WireIoModules();
}

DocumentProject::~DocumentProject()
{
    // The graph goes while the document still exists, since its removal reaches into the root
    // container and the patch manager. The parameter wrappers follow before the members are
    // destroyed.
    DeleteDspGraph();
    parameters_.clear();
}

void DocumentProject::SetServices(PluginProjectServices* services)
{
    // Kept even when there is no patch manager, because CreateDspGraph also reads it.
    services_ = services;
    CPatchManager* manager = top_ ? top_->GetOwnPatchManager() : nullptr;
    if (manager == nullptr) return;
    // The manager lets go of the old service object before the next line destroys it; otherwise it
    // would briefly hold a dangling pointer.
    manager->SetServices(nullptr);
    patch_services_ = services ? std::make_unique<PluginPatchServices>(top_, services) : nullptr;
    manager->SetServices(patch_services_.get());
}

void DocumentProject::WireIoModules()
{
    CContainer* root = document_->GetRootContainer();
    if (root == nullptr || top_ == nullptr) return;
    ModuleRegistry& registry = ModuleRegistry::Instance();
    CUG* out = registry.CreateDocObject(CString(u"VST Output"));
    CUG* in = registry.CreateDocObject(CString(u"VST Input"));
    // Either both modules are added or neither; deleting the null one does nothing.
    if (out == nullptr || in == nullptr) {
        delete out;
        delete in;
        return;
    }
    root->InsertChild(out);
    out->Attach(false);
    root->InsertChild(in);
    in->Attach(false);
    auto named = [](CUG* m, const char16_t* name) -> IPlug* {
        for (IPlug* p : m->Plugs())
            if (p->GetName() == name) return p;
        return nullptr;
    };
    // A copy of the list, so the walk holds even if connecting changes the container's pins.
    const std::vector<IPlug*> pins = top_->Plugs();
    for (IPlug* pin : pins) {
        if (pin == nullptr || pin->IsSpare()) continue;
        IPlug* partner = nullptr;
        if (pin->GetDatatype() == DT_FSAMPLE) {
            CUG* m = pin->GetDirection() == DR_IN ? in : out;
            // The last pin is looked up anew for every audio pin, so one appended by an earlier
            // connection would be the next partner. Directions cross over: an input of the top
            // container is fed by the input module.
            partner = m->Plugs().empty() ? nullptr : m->Plugs().back();
        } else if (pin->GetDatatype() == DT_MIDI) {
            partner = pin->GetDirection() == DR_IN ? named(in, u"MIDI Out") : named(out, u"MIDI In");
        }
        // Pins that are neither audio nor MIDI, and those whose partner was not found, stay
        // unconnected.
        if (partner == nullptr) continue;
        // The connection is made by the container that holds the pin's owner, one level above the
        // owner itself.
        if (CContainer* holder = pin->GetOwner() ? pin->GetOwner()->GetParent() : nullptr)
            holder->Connect(pin, partner);
    }
}

CString DocumentProject::GetUniqueIdText() const
{
    return document_->GetUniqueIdText();
}
CString DocumentProject::GetVendor() const
{
    return document_->GetVendorText();
}
CString DocumentProject::GetProduct() const
{
    return document_->GetProductText();
}
int32_t DocumentProject::GetPluginFlags() const
{
    return document_->GetPluginFlags();
}
bool DocumentProject::GetCanMono() const
{
    return document_->GetCanMono();
}
int32_t DocumentProject::GetProgramCount() const
{
    return document_->GetProgramCount();
}
EditorSize DocumentProject::GetEditorSize() const
{
    const DocumentSettings& s = document_->Settings();
    return EditorSize{s.editorWidth, s.editorHeight};
}
CString DocumentProject::GetTitle() const
{
    return top_->GetTitle();
}
bool DocumentProject::HasPatchAutomatorInChain() const
{
    return top_->HasPatchAutomatorInChain();
}
int DocumentProject::CountAudioPlugs(int direction) const
{
    return top_->CountAudioPlugs(direction);
}

// The index counts only the audio pins of the given direction. With audio in L, audio out X and
// audio in R, input index 1 skips X and gives R. When nothing matches, name is left untouched.
bool DocumentProject::GetAudioPlugName(int direction, int index, CString& name) const
{
    int n = 0;
    for (IPlug* p : top_->Plugs()) {
        if (p->IsSpare() || p->GetDatatype() != DT_FSAMPLE || p->GetDirection() != direction) continue;
        if (n++ == index) {
            name = p->GetName();
            return true;
        }
    }
    return false;
}

bool DocumentProject::HasMidiPlug(int direction) const
{
    return (direction == DR_IN ? top_->FindMidiInPlug() : top_->FindMidiOutPlug()) != nullptr;
}

int DocumentProject::GetProgram() const
{
    return top_->GetProgram();
}
void DocumentProject::SetProgram(int program)
{
    top_->SetProgram(program);
}
void DocumentProject::FollowAudioProgram(int program)
{
    // Goes to the patch manager's own entry for following the audio side instead of SetProgram;
    // without a manager nothing happens.
    if (CPatchManager* manager = top_->GetOwnPatchManager()) manager->FollowAudioPatch(program);
}
CString DocumentProject::GetProgramNameIndexed(int index) const
{
    return top_->GetProgramNameIndexed(index);
}
void DocumentProject::SetProgramName(const CString& name)
{
    top_->SetProgramName(name);
}
void DocumentProject::CopyCurrentProgram(int first, int last)
{
    top_->CopyCurrentProgram(first, last);
}
int32_t DocumentProject::GetChunk(void** data, bool isPreset)
{
    return top_->GetChunk(data, isPreset);
}
int32_t DocumentProject::SetChunk(const void* data, int32_t size, bool isPreset)
{
    return top_->SetChunk(data, size, isPreset);
}

CUG* DocumentProject::GetPanelModule() const
{
    return top_;
}

void DocumentProject::CreatePanelView(CVisualOb& host)
{
    top_->CreatePanelView(&host);
}

std::vector<ExportedParameter*> DocumentProject::CreateVstParameters()
{
    std::vector<ExportedParameter*> out;
    CPatchManager* manager = top_->GetPatchManager();
    if (manager == nullptr) return out;
    // The wrappers are built once and reused, so the returned pointers stay the same between calls
    // and remain owned here. While the list is empty, the next call tries again.
    if (parameters_.empty())
        for (PatchParameter_base* p : manager->ExportedParameters())
            parameters_.push_back(std::make_unique<Parameter>(p));
    for (auto& p : parameters_) out.push_back(p.get());
    return out;
}

ug_container* DocumentProject::CreateDspGraph(VnAudioMaster& master)
{
    DeleteDspGraph();
    CContainer* root = document_->GetRootContainer();
    if (root == nullptr) return nullptr;
    // Starts at the root, not at the top container, so the input and output modules added by
    // WireIoModules take part.
    graph_ = CreateContainerGraph(*root, master);
    if (graph_ == nullptr) return nullptr;
    FinishContainerGraph(*root);
    // Comes after the graph is built, because the walk finds each patch memory through its
    // container's audio-side module. Without services the host is set to null.
    LinkPatchHosts(root, services_ ? services_->GetPatchHost() : nullptr);
    return graph_;
}

void DocumentProject::DeleteDspGraph()
{
    if (graph_ == nullptr) return;
    // The document's containers refer to their audio-side modules, so they must forget them before
    // the graph is deleted.
    if (CContainer* root = document_->GetRootContainer()) root->ForgetDspModule();
    delete graph_;
    // The patch manager's audio-side plugs went with the graph.
    if (CPatchManager* manager = top_ ? top_->GetOwnPatchManager() : nullptr) manager->ClearDspPlugs();
    graph_ = nullptr;
}

void DocumentProject::ChangeProgramOnAudioThread(int program) noexcept
{
    // Without a running graph the request is dropped; the GUI side's program is not touched here.
    if (graph_ == nullptr || top_ == nullptr) return;
    auto* dsp = dynamic_cast<ug_container*>(top_->GetDspModule());
    if (dsp_patch_manager* pm = dsp ? DspPatchManagerOf(*dsp) : nullptr) pm->ChangeProgram(program);
}

void DocumentProject::ReceiveDspMessage(int32_t handle, int32_t id, my_input_stream& stream)
{
    // A handle whose object cannot receive messages gives null from the cast, and the message is
    // dropped.
    if (auto* target = dynamic_cast<ui_msg_target*>(document_->GetHandleMap().Find(handle)))
        target->ReceiveMessage(id, stream);
}
