#pragma once
// Builds project documents in code (containers, modules of registered test
// types, pins, wires), stores their object graph with the module type
// records, and loads such bytes back with the post-load steps a document
// runs. Test and tool use.
#include <cstdint>
#include <memory>
#include <vector>

#include "document/DocumentRecord.h"
#include "document/ProjectFileVersion.h"
#include "platform/text/CString.h"

class CContainer;
class CLine2;
class CUG;
class CVarnolaDocBase;
class DocumentApp;
class IPlug;

class ProjectSkins;

namespace vn::testkit {

// Module types for tests, registered once (record form):
//  "Test Osc":     0 "Out" (audio out), 1 "Mode" (enum in, "Sine,Saw,Square",
//                  default "0"), 2 "Level" (float in, default "5"),
//                  3 "Choice Out" (enum out, "A,B,C")
//  "Test Mixer":   0 "Out" (audio out), 1 "Spare" (audio in, auto-rename and
//                  auto-duplicate spare)
//  "Test Enum In": 0 "Choice" (enum in, "X,Y", default "1")
//  "Test Value Out": 0 "Value" (float out with IO_VALUE_OUTPUT)
//  "Test Gui Enum In": 0 "Gui Choice" (GUI enum in, declared in the
//                  processing list, so it borrows its list)
//  "Test Gui Float Out": 0 "Gui Value" (GUI float out, default "1")
//  "Test Gui Float In":  0 "Gui In" (GUI float in)
//  "Test Stored Float": 0 "Level" (float in kept in patch memory, default
//                  "2"; its parameter id is 0)
void RegisterTestModuleTypes();

// A document with its root container, made new or loaded.
struct Project {
    // app: the application the document belongs to (not owned; may be null).
    explicit Project(DocumentApp* app = nullptr);
    ~Project();
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    std::unique_ptr<CVarnolaDocBase> document;
    CContainer* root = nullptr;  // owned here (released before the document)
};

class ProjectBuilder {
public:
    // A new document whose root container ("Main") holds nothing yet, of
    // app when one is given (not owned).
    explicit ProjectBuilder(DocumentApp* app = nullptr);
    ~ProjectBuilder();

    Project& project() { return *project_; }
    CContainer* Root() const { return project_->root; }

    // A nested container (with its IO module) inside parent.
    CContainer* AddContainer(CContainer* parent, const CString& title);
    // A module of a registered type, inserted and attached.
    CUG* AddModule(CContainer* parent, const CString& typeId, const CString& title = CString());
    CLine2* Connect(CContainer* container, IPlug* a, IPlug* b);

    // The root container's object graph, then the module type records of
    // every object in it (ended by a null object), at the given version.
    std::vector<uint8_t> Store(int32_t version = CURRENT_FILE_VERSION) const;
    // A whole project archive as the plug-in reads it: the document record
    // with these settings and embedded files (imbedded_file objects, not
    // owned), the root container's graph and its module type records.
    // skins (may be null) is the skin list the project carries.
    std::vector<uint8_t> StoreDocument(const DocumentSettings& settings, const CObList* embeddedFiles = nullptr,
                                       ProjectSkins* skins = nullptr) const;

private:
    std::unique_ptr<Project> project_;
};

std::vector<uint8_t> StoreProject(CContainer* root, int32_t version = CURRENT_FILE_VERSION);
// Reads bytes made by StoreProject into a new document and runs the
// post-load steps (link, type records, relink, handles, attach, surplus).
std::unique_ptr<Project> LoadProject(const std::vector<uint8_t>& bytes, int32_t version = CURRENT_FILE_VERSION);

IPlug* PinNamed(CUG* module, const CString& name);

}  // namespace vn::testkit
