/*
 * Assembles projects in memory, writes them as archive bytes and turns stored graphs back into
 * live documents. Additions follow one sequence: create the object through the registry, title it,
 * insert it in its parent, then attach it. Storing writes the object graph first and, above
 * version 110000, the type records after it; loading consumes them in that order, so both sides
 * need the same version. A failed load discards its partial graph and throws.
 */
#include "testkit/ProjectBuilder.h"

#include <set>

#include "document/CContainer.h"
#include "document/CLine2.h"
#include "document/CUG.h"
#include "document/CVarnolaDocBase.h"
#include "document/DocumentCodes.h"
#include "document/ProjectGraphCheck.h"
#include "document/ProjectLinkCheck.h"
#include "document/ProjectReadGuard.h"
#include "document/it_doc_ob.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CMemFile.h"
#include "registry/IPlug.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "shell/Startup.h"

namespace vn::testkit {

namespace {
// A pin's place in the array is its number, so reordering entries renumbers the pins that tests
// refer to.
const PinDescription kOscPins[] = {
    {u"Out", DR_OUT, DT_FSAMPLE, u"", u"", 0, u""},
    {u"Mode", DR_IN, DT_ENUM, u"0", u"Sine,Saw,Square", 0, u""},
    {u"Level", DR_IN, DT_FLOAT, u"5", u"", 0, u""},
    {u"Choice Out", DR_OUT, DT_ENUM, u"", u"A,B,C", 0, u""},
};
const PinDescription kMixerPins[] = {
    {u"Out", DR_OUT, DT_FSAMPLE, u"", u"", 0, u""},
    {u"Spare", DR_IN, DT_FSAMPLE, u"0", u"", IO_AUTO_RENAME | IO_AUTO_DUPLICATE, u""},
};
const PinDescription kEnumInPins[] = {
    {u"Choice", DR_IN, DT_ENUM, u"1", u"X,Y", 0, u""},
};
const PinDescription kValueOutPins[] = {
    {u"Value", DR_OUT, DT_FLOAT, u"", u"", IO_VALUE_OUTPUT, u""},
};
const PinDescription kGuiEnumInPins[] = {
    {u"Gui Choice", DR_IN, DT_ENUM, u"", u"", IO_UI_COMMUNICATION, u""},
};
const PinDescription kGuiFloatOutPins[] = {
    {u"Gui Value", DR_OUT, DT_FLOAT, u"1", u"", IO_UI_COMMUNICATION, u""},
};
const PinDescription kGuiFloatInPins[] = {
    {u"Gui In", DR_IN, DT_FLOAT, u"", u"", IO_UI_COMMUNICATION, u""},
};
const PinDescription kStoredFloatPins[] = {
    {u"Level", DR_IN, DT_FLOAT, u"2", u"", IO_PATCH_STORE, u""},
};

// Taking the array by reference lets N supply the pin count, 4 for kOscPins. The record points at
// the array, which therefore has to outlive it.
template <size_t N>
ModuleRegistration Record(const char* id, const PinDescription (&pins)[N])
{
    return {0, id, 0, 0, &CUG::CreateInstance, nullptr, MI_STRUCTURE_VIEW, pins, static_cast<int32_t>(N)};
}

// The set filters repeats while the vector keeps the order of discovery; walking the set instead
// would order types by address and could change the stored bytes between runs. Null types are
// skipped, which matters because a null object ends the list in StoreProject.
void CollectTypes(CContainer* root, std::vector<Module_Info*>& types)
{
    std::set<Module_Info*> seen;
    auto add = [&](Module_Info* type) {
        if (type && seen.insert(type).second) types.push_back(type);
    };
    add(root->GetType());
    it_doc_ob_recursive it(root);
    for (it.First(); !it.IsDone(); it.Next()) add(it.Current()->GetType());
}
}  // namespace

void RegisterTestModuleTypes()
{
    // The initialiser of a local static runs once, so later calls cost nothing. Ids already in the
    // registry are left as they are.
    static const bool done = [] {
        StartUpGlobals();
        ModuleRegistry& registry = ModuleRegistry::Instance();
        const ModuleRegistration records[] = {
            Record("Test Osc", kOscPins),
            Record("Test Mixer", kMixerPins),
            Record("Test Enum In", kEnumInPins),
            Record("Test Value Out", kValueOutPins),
            Record("Test Gui Enum In", kGuiEnumInPins),
            Record("Test Gui Float Out", kGuiFloatOutPins),
            Record("Test Gui Float In", kGuiFloatInPins),
            Record("Test Stored Float", kStoredFloatPins),
        };
        for (const ModuleRegistration& record : records)
            if (!registry.IsRegistered(record.id)) registry.RegisterModuleRecord(record);
        return true;
    }();
    (void)done;
}

Project::Project(DocumentApp* app) : document(std::make_unique<CVarnolaDocBase>(app)) {}

Project::~Project()
{
    // Members are destroyed after this body, so deleting the root here is what puts it ahead of
    // the document.
    delete root;
    root = nullptr;
}

ProjectBuilder::ProjectBuilder(DocumentApp* app) : project_(std::make_unique<Project>(app))
{
    // Comes first because it also starts the globals, before the container type is looked up.
    RegisterTestModuleTypes();
    auto* root = new CContainer(LookupModuleInfo(CString(u"Container")));
    root->SetTitle(CString(u"Main"));
    root->SetDocument(project_->document.get());
    // The root has its document before it is attached. Attach gets false for newly built objects
    // and true in LoadProject.
    root->Attach(false);
    project_->root = root;
}

ProjectBuilder::~ProjectBuilder() = default;

CContainer* ProjectBuilder::AddContainer(CContainer* parent, const CString& title)
{
    auto* container = static_cast<CContainer*>(ModuleRegistry::Instance().CreateDocObject(CString(u"Container")));
    container->SetTitle(title);
    parent->InsertChild(container);
    container->Attach(false);
    return container;
}

CUG* ProjectBuilder::AddModule(CContainer* parent, const CString& typeId, const CString& title)
{
    CUG* module = ModuleRegistry::Instance().CreateDocObject(typeId);
    // An unknown type gives null and leaves the parent unchanged.
    if (!module) return nullptr;
    // An empty title keeps whatever title the object was created with.
    if (!title.IsEmpty()) module->SetTitle(title);
    parent->InsertChild(module);
    module->Attach(false);
    return module;
}

CLine2* ProjectBuilder::Connect(CContainer* container, IPlug* a, IPlug* b)
{
    return container->Connect(a, b);
}

std::vector<uint8_t> ProjectBuilder::Store(int32_t version) const
{
    return StoreProject(project_->root, version);
}

std::vector<uint8_t> ProjectBuilder::StoreDocument(const DocumentSettings& settings, const CObList* embeddedFiles,
                                                   ProjectSkins* skins) const
{
    StartUpGlobals();
    std::vector<Module_Info*> types;
    CollectTypes(project_->root, types);
    const CObList none;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        WriteProjectArchive(ar, settings, embeddedFiles ? *embeddedFiles : none, project_->root,
                            std::vector<const Module_Info*>(types.begin(), types.end()), skins);
        // Closing flushes the archive's buffer into the file; bytes taken earlier could lack the
        // end.
        ar.Close();
    }
    return file.GetBytes();
}

std::vector<uint8_t> StoreProject(CContainer* root, int32_t version)
{
    StartUpGlobals();
    // The version applies to everything serialized until this function returns.
    ProjectFileVersionScope scope(version);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(root);
        if (version > 110000) {
            std::vector<Module_Info*> types;
            CollectTypes(root, types);
            // One record per type, however many objects use it: two Test Osc modules share one. At
            // 110000 or below, the graph is the whole stream.
            for (Module_Info* type : types) ar.WriteObject(type);
            ar.WriteObject(nullptr);
        }
        ar.Close();
    }
    return file.GetBytes();
}

std::unique_ptr<Project> LoadProject(const std::vector<uint8_t>& bytes, int32_t version)
{
    StartUpGlobals();
    auto project = std::make_unique<Project>();
    ProjectFileVersionScope scope(version);
    // The cast only satisfies the file's writable buffer parameter; the archive is opened for
    // loading.
    CMemFile file(const_cast<uint8_t*>(bytes.data()), bytes.size());
    CArchive ar(&file, CArchive::load);
    // A failed read leaves a half-built graph whose objects refer to each
    // other: the guard deletes each of them once, as the document's read does.
    ProjectReadGuard guard(ar);
    CContainer* root = nullptr;
    try {
        root = static_cast<CContainer*>(ar.ReadObject(RUNTIME_CLASS(CContainer)));
        // Checked before the steps below start following the graph's links.
        if (!IsProjectGraphSound(root) || !AreProjectLinksSound(root, LinkCheck::Structure))
            AfxThrowArchiveException(CArchiveException::genericException);
        // A null root that gets past the checks is no error: the caller receives a project whose
        // root is null.
        if (!root) return project;
        root->SetDocument(project->document.get());
        root->LinkToContainer(nullptr);
        // The records directly follow the graph in the stream and must be read before the relink
        // that uses them.
        if (version > 110000) ModuleRegistry::Instance().ReadProjectModuleInfos(ar);
        guard.AdoptTypeRecords();
        root->RelinkModuleInfo(version > 110000);
        root->RegisterHandle(false);
        root->Attach(true);
        // Older streams bring no type records, so this second check waits until the objects are
        // relinked and attached.
        if (version <= 110000 && !AreProjectLinksSound(root, LinkCheck::Descriptions))
            AfxThrowArchiveException(CArchiveException::genericException);
        ModuleRegistry::Instance().DeleteSurplusModuleInfos();
    } catch (...) {
        // The project has not been given the root yet, so its destructor will not delete the graph
        // a second time.
        guard.DiscardFailedRead(root);
        throw;
    }
    project->root = root;
    return project;
}

IPlug* PinNamed(CUG* module, const CString& name)
{
    // Accepts null, so the result of a failed AddModule can be passed straight in.
    return module ? module->FindPlugByName(name) : nullptr;
}

}  // namespace vn::testkit
