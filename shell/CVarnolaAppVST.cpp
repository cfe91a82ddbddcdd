/*
 * Runs the engine and document of one plug-in instance: InitInstance opens the project,
 * StartAndAttach builds the engine from it and sets it running, and StopEngine takes it down
 * again. The project makes and deletes the graph, which works on the audio master, so StopEngine
 * must run before either of them goes. OnIdle is where the threads meet: it pumps the queue to the
 * audio side, dispatches the messages that came back through OnQueMessage, takes in clients handed
 * over by other threads and gives the kept ones their turn. Calls for the host go through plugin_
 * and have fallback answers while it is null.
 */
#include "shell/CVarnolaAppVST.h"

#include <algorithm>
#include <mutex>

#include "document/CContainer.h"
#include "document/CUG.h"
#include "document/IdleClient.h"
#include "document/PathText.h"
#include "engine/FourCharCode.h"
#include "engine/VnAudioMaster.h"
#include "engine/VnException.h"
#include "engine/Voice.h"
#include "engine/my_input_stream.h"
#include "engine/ug_base.h"
#include "engine/ug_container.h"
#include "parameters/ug_patch_automator.h"
#include "parameters/ug_patch_param_setter.h"
#include "platform/mfc/CFile.h"
#include "platform/win/MessageBox.h"
#include "registry/ModuleRegistry.h"
#include "registry/imbedded_file.h"
#include "shell/EmbeddedProject.h"
#include "shell/PluginProject.h"
#include "shell/VnVst.h"
#include "shell/vn_vst_editor.h"

namespace {

// A function-local static is built on first use, so SetProjectOpener works even from another
// file's static initialiser.
std::mutex& OpenerLock()
{
    static std::mutex m;
    return m;
}

ProjectOpener& Opener()
{
    static ProjectOpener opener;
    return opener;
}

}  // namespace

CVarnolaAppVST::CVarnolaAppVST() = default;

CVarnolaAppVST::~CVarnolaAppVST()
{
    // The engine goes first, because StopEngine needs project_ to delete the graph.
    StopEngine();
    project_.reset();
}

void CVarnolaAppVST::SetProjectOpener(ProjectOpener opener)
{
    std::lock_guard lock(OpenerLock());
    Opener() = std::move(opener);
}

bool CVarnolaAppVST::InitInstance()
{
    // Instances are constructed one at a time (the construction flag), so the
    // process-wide registry is not raced here.
    ModuleRegistry::Instance().InitFileTypes(GetPluginDataFolder());
    // Set before the project is opened, because TryAddIdleClient asks IsGuiThread: a client added
    // during the load would otherwise go through the slot table.
    gui_thread_ = vn::win::GetCurrentThreadId();
    ProjectOpener opener;
    {
        // The opener is copied under the lock and called outside it, so a slow load does not hold
        // the lock and an opener that calls SetProjectOpener does not deadlock.
        std::lock_guard lock(OpenerLock());
        opener = Opener();
    }
    std::u16string error;
    project_ = opener ? opener(this, error) : OpenEmbeddedProject(this, error);
    // Later instances of the process write and register no embedded files.
    ModuleRegistry::Instance().SetInitialised();
    if (!project_) {
        // The document has said why, unless there is a reason left here.
        if (!error.empty()) vn::win::ShowMessageBox(error, u"vn_vst", vn::win::MB_OK | vn::win::MB_ICONSTOP);
        return false;
    }
    return true;
}

void CVarnolaAppVST::DeleteDocument()
{
    StopEngine();
    project_.reset();
}

void CVarnolaAppVST::ReleaseForUnsafeShutdown()
{
    (void)master_.release();
    (void)project_.release();
    // With the owners empty and this null, a later StopEngine or the destructor finds nothing left
    // to delete.
    graph_ = nullptr;
}

bool CVarnolaAppVST::IsGuiThread() const
{
    return vn::win::GetCurrentThreadId() == gui_thread_;
}

bool CVarnolaAppVST::StartEngine()
{
    // An engine that already exists also gives false, so StartAndAttach calls this only when there
    // is none.
    if (!project_ || master_) return false;
    master_ = std::make_unique<VnAudioMaster>(this);
    // The master must know its block size before the graph is built on it; without a plug-in it is
    // 512.
    master_->SetBlockSize(plugin_ ? plugin_->getBlockSize() : 512);
    try {
        graph_ = project_->CreateDspGraph(*master_);
        if (!graph_) {
            StopEngine();
            return false;
        }
        // The plug-in gets the master only once the graph exists; StopEngine takes it back before
        // deleting either.
        if (plugin_) plugin_->BindEngine(master_.get());
        return true;
    } catch (const VnException& e) {
        // The text is made before StopEngine, since it follows the processing modules the
        // exception names and StopEngine has the project delete the graph. Other kinds stop the
        // engine without a message here.
        if (e.GetKind() == VnException::FEEDBACK) vn::win::ShowMessageBox(FeedbackMessage(e), {}, vn::win::MB_OK);
        StopEngine();
        return false;
    } catch (...) {
        vn::win::ShowMessageBox(u"The processing graph could not be built.", u"vn_vst",
                                vn::win::MB_OK | vn::win::MB_ICONSTOP);
        StopEngine();
        return false;
    }
}

namespace {

// The patch automator's document module for a parameter setter, which has
// none of its own: the last automator among its container's first voice.
CUG* AutomatorModuleOf(ug_base* setter)
{
    ug_container* container = setter->GetParentContainer();
    // A setter outside any container, or in one without voices, has no automator to stand for it.
    if (container == nullptr || container->VoiceCount() == 0) return nullptr;
    const std::vector<ug_base*>& modules = container->GetVoice(0)->modules;
    for (auto it = modules.rbegin(); it != modules.rend(); ++it)
        if (dynamic_cast<ug_patch_automator*>(*it)) return static_cast<CUG*>((*it)->document_object);
    return nullptr;
}

// The document module behind a processing object: its own; for a parameter
// setter its automator's; else that of the first module downstream, up to
// four steps.
CUG* DocumentModuleOf(ug_base* m)
{
    if (m == nullptr) return nullptr;
    if (m->document_object) return static_cast<CUG*>(m->document_object);
    if (dynamic_cast<ug_patch_param_setter*>(m)) return AutomatorModuleOf(m);
    // Step 0 looks at m once more, so steps 1 to 4 look at the first to fourth module downstream;
    // a fifth may be fetched but is not examined. The limit also ends the walk inside a feedback
    // loop, where following the wires need not come to an end.
    for (int step = 0; m != nullptr && step <= 4; ++step) {
        if (m->document_object) return static_cast<CUG*>(m->document_object);
        m = m->GetFirstDownstreamModule();
    }
    return nullptr;
}

// Empty for a module without a parent; the feedback message then shows just a dot before the
// module's title.
CString ContainerTitle(CUG* m)
{
    CContainer* parent = m->GetParent();
    return parent ? parent->GetTitle() : CString();
}

}  // namespace

std::u16string CVarnolaAppVST::FeedbackMessage(const VnException& e)
{
    CUG* first = DocumentModuleOf(e.GetFirstModule());
    CUG* second = DocumentModuleOf(e.GetSecondModule());
    if (first == nullptr || second == nullptr)
        return u"This patch contains a FEEDBACK path, Please remove.\nSee 'Tutorials - Tricks and Traps' in the Help "
               u"File.";
    // Building the text also marks the wires, and the answer decides whether the text mentions it.
    // With first "Osc" and second "Filter", both in "Main", the path reads "Main.Osc ->
    // Main.Filter".
    const bool highlighted = second->HighlightWiresTo(first);
    std::u16string text = u"This patch contains a FEEDBACK path";
    if (highlighted) text += u" (highlighed in red)";
    text += u", Please remove.\n ";
    text += ContainerTitle(first).str() + u"." + first->GetTitle().str() + u" -> " + ContainerTitle(second).str() +
            u"." + second->GetTitle().str();
    text += u"\nSee 'Tutorials - Tricks and Traps' in the Help File.";
    return text;
}

void CVarnolaAppVST::StartAndAttach()
{
    // A paused engine still has its master and is only set running again. A new one is attached to
    // its graph before the run flag is set.
    if (!master_) {
        if (!StartEngine()) return;
        master_->AttachTopContainer(graph_);
    }
    master_->SetRunFlag(true);
}

void CVarnolaAppVST::PauseEngine()
{
    if (master_) master_->SetRunFlag(false);
}

void CVarnolaAppVST::StopEngine()
{
    // The order matters. The plug-in drops its pointer first, so it no longer reaches the engine;
    // messages left by the old graph are thrown away, so they are not dispatched later; and the
    // graph goes before the master it was built on. Without a master there is nothing to undo, so
    // a second call returns here.
    if (!master_) return;
    if (plugin_) plugin_->BindEngine(nullptr);
    dsp_to_gui_.Reset();
    if (project_) project_->DeleteDspGraph();
    graph_ = nullptr;
    master_.reset();
}

void CVarnolaAppVST::StopEngineIfRootExists()
{
    // The graph must be closed while it and the master still exist, as StopEngine deletes both.
    if (graph_ && master_) graph_->Close();
    StopEngine();
}

bool CVarnolaAppVST::IsEngineRunning() const
{
    return master_ && master_->GetRunFlag();
}

void CVarnolaAppVST::OnIdle()
{
    // A message box or a client may run a message loop in which the timer calls again. That inner
    // turn is skipped, as it would change the client list under the loop below.
    if (in_idle_) return;
    in_idle_ = true;
    if (master_) master_->GuiToDspQueue().Pump();
    dsp_to_gui_.DispatchMessages(*this);
    // The exchange takes the client and frees the slot in one step, so another thread can use the
    // slot again at once. The base then gives the client its first call and drops duplicates.
    for (auto& slot : pending_idle_)
        if (IdleClient* c = slot.exchange(nullptr)) CVarnolaAppBase::AddIdleClient(c);
    ReportRefusedIdleClients();
    std::vector<IdleClient*>& clients = IdleClients();
    // An index is used because OnIdle may add clients and so move the vector's storage. A finished
    // client is looked up again, since it may have removed itself during its call; either way the
    // next one slides into its place and i stays. With A, B, C and B finished at i = 1, C is then
    // at 1.
    for (size_t i = 0; i < clients.size();) {
        IdleClient* c = clients[i];
        if (c->OnIdle()) {
            ++i;
        } else {
            const auto it = std::find(clients.begin(), clients.end(), c);
            if (it != clients.end()) clients.erase(it);
        }
    }
    if (clients.empty()) clients.shrink_to_fit();
    if (plugin_) plugin_->ReportLostEvents();
    in_idle_ = false;
}

const interThreadQue* CVarnolaAppVST::QueueToAudio() const
{
    // Null without an engine or once it has halted, so a caller must test the answer.
    return master_ && !master_->IsHalted() ? &master_->GuiToDspQueue() : nullptr;
}

bool CVarnolaAppVST::TryAddIdleClient(IdleClient* client)
{
    if (client == nullptr) return false;
    if (IsGuiThread()) {
        CVarnolaAppBase::AddIdleClient(client);
        return true;
    }
    // A slot is claimed only if it is still null at that moment, so two threads cannot take the
    // same one. With all 64 taken the client is refused and counted; the count guards no other
    // data, so relaxed order is enough.
    for (auto& slot : pending_idle_) {
        IdleClient* expected = nullptr;
        if (slot.compare_exchange_strong(expected, client)) return true;
    }
    refused_idle_clients_.fetch_add(1, std::memory_order_relaxed);
    return false;
}

void CVarnolaAppVST::ReportRefusedIdleClients()
{
    if (reported_refused_idle_clients_) return;
    const uint32_t refused = refused_idle_clients_.load(std::memory_order_relaxed);
    if (refused == 0) return;
    // Not cleared again, so an instance shows the message once, whatever is refused later.
    reported_refused_idle_clients_ = true;
    CString text;
    // The limit keeps a very large unsigned count from turning negative under %d.
    text.Format(
        u"More parts of the patch asked for display updates from another thread at once than the plug-in "
        u"can take (%d): %d of them get no updates, and what they show may stand still.",
        kPendingIdleSlots, static_cast<int>(std::min<uint32_t>(refused, INT32_MAX)));
    vn::win::ShowMessageBox(text.view(), u"vn_vst", vn::win::MB_OK | vn::win::MB_ICONEXCLAMATION);
}

void CVarnolaAppVST::RemoveIdleClient(IdleClient* client)
{
    CVarnolaAppBase::RemoveIdleClient(client);
    // A client may still wait in a slot without being in the list, and in several slots if it was
    // handed over more than once, so the loop does not stop at the first match. A slot that holds
    // another client keeps it.
    for (auto& slot : pending_idle_) {
        IdleClient* expected = client;
        slot.compare_exchange_strong(expected, nullptr);
    }
}

void CVarnolaAppVST::AddEmbeddedFiles(std::vector<std::unique_ptr<imbedded_file>> files)
{
    std::vector<CString> refused;
    // The second argument is true until InitInstance calls SetInitialised, which it does even when
    // the project could not be opened.
    const std::vector<CString> written =
        embedded_.Add(std::move(files), !ModuleRegistry::Instance().IsInitialised(), &refused);
    // Only files in the data folder, under the names the project gives.
    for (const CString& path : written)
        ModuleRegistry::Instance().RegisterModuleFile(CString(), RemovePath(path), path);
    for (const CString& name : refused)
        vn::win::ShowMessageBox(std::u16string(u"The embedded file \"") + name.str() + u"\" was not written.",
                                u"vn_vst", vn::win::MB_OK | vn::win::MB_ICONWARNING);
}

void CVarnolaAppVST::AddEmbeddedFiles(CObList& files)
{
    if (embedded_.IsLoaded() || files.IsEmpty()) return;
    std::vector<std::unique_ptr<imbedded_file>> taken;
    std::vector<CObject*> others;
    // The list is emptied before the other objects go back, as putting them back inside this loop
    // would keep it from ending. The files now belong to taken and the rest to the caller again.
    // The base's own list is not filled here, so GetEmbeddedFiles does not show these files.
    while (!files.IsEmpty()) {
        CObject* object = files.RemoveHead();
        if (auto* f = dynamic_cast<imbedded_file*>(object)) {
            taken.emplace_back(f);
        } else {
            others.push_back(object);
        }
    }
    for (CObject* o : others) files.AddTail(o);
    AddEmbeddedFiles(std::move(taken));
}

std::unique_ptr<CFile> CVarnolaAppVST::OpenFile(const CString& name, const CString& defaultExtension,
                                                unsigned openFlags) const
{
    return embedded_.OpenFile(name, defaultExtension, openFlags);
}

vn::wnd::HWND CVarnolaAppVST::DialogOwner() const
{
    vn_vst_editor* editor = plugin_ ? plugin_->GetEditorObject() : nullptr;
    return editor && editor->IsOpen() ? editor->GetView().m_hWnd : nullptr;
}

CString CVarnolaAppVST::ResolveFilename(const CString& name, const CString& default_extension)
{
    return ::ResolveFilename(name, default_extension, GetPluginDataFolder());
}

std::unique_ptr<CFile> CVarnolaAppVST::OpenReadFile(const CString& name, const CString& default_extension)
{
    return OpenFile(name, default_extension, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone);
}

void CVarnolaAppVST::OnQueMessage(int32_t handle, int32_t id, my_input_stream& stream)
{
    // ENGINE_HANDLE addresses the application itself. Other handles are left for the document to
    // resolve, and without a document the message is dropped.
    if (handle == ENGINE_HANDLE)
        HandleAppMessage(id, stream);
    else if (project_)
        project_->ReceiveDspMessage(handle, id, stream);
}

void CVarnolaAppVST::HandleAppMessage(int32_t id, my_input_stream& stream)
{
    if (id == MakeFourCC("mbox")) {
        CString text;
        int32_t type = 0;
        // The text comes before the type in the stream; if it cannot be read, no box is shown.
        if (!stream.ReadString(text)) return;
        stream >> type;
        vn::win::ShowMessageBox(std::u16string_view(text.GetString(), static_cast<size_t>(text.GetLength())), {},
                                static_cast<uint32_t>(type));
    } else if (id == MakeFourCC("refr")) {
        // Only a paused engine is taken down, so that the next StartAndAttach builds a fresh
        // graph; while it runs the request has no effect.
        if (master_ && !master_->GetRunFlag()) StopEngine();
    }
}

void CVarnolaAppVST::SetInputModule(ug_vst_in* module)
{
    if (plugin_) plugin_->SetInputModule(module);
}

void CVarnolaAppVST::SetOutputModule(ug_vst_out* module)
{
    if (plugin_) plugin_->SetOutputModule(module);
}

bool CVarnolaAppVST::IsReplacing() const
{
    return plugin_ ? plugin_->IsReplacing() : true;
}

const VstTimeInfo* CVarnolaAppVST::GetHostTimeInfo(int32_t filter)
{
    return plugin_ ? plugin_->getTimeInfo(filter) : nullptr;
}

intptr_t CVarnolaAppVST::CallHost(int32_t opcode, intptr_t index, intptr_t value, void* ptr, float opt)
{
    // A caller cannot tell a missing plug-in from a host that answers 0.
    return plugin_ ? plugin_->CallHost(opcode, index, value, ptr, opt) : 0;
}

CString CVarnolaAppVST::GetVendorText()
{
    return project_ ? project_->GetVendor() : CString();
}
