#pragma once
// What the document asks of the application that owns it: it takes the
// project's embedded files, keeps the idle clients, shows the file dialog
// and places file names in the plug-in's data folder. The application
// object implements it. GUI thread only.
#include <cstdint>
#include <memory>

#include "platform/mfc/CFile.h"
#include "platform/text/CString.h"

class CObList;
class IdleClient;

class DocumentApp {
public:
    // Called once per project read with the embedded files (imbedded_file
    // objects). Takes every file off the list when it holds none yet; a
    // second load keeps the first files and leaves the new ones on the list,
    // where the reader deletes them once the read is over (the archive may
    // still refer to them until then).
    virtual void AddEmbeddedFiles(CObList& files) = 0;

    // Gives the client one idle call at once and keeps it when it answers
    // true. Not owned.
    virtual void AddIdleClient(IdleClient* client) = 0;
    virtual void RemoveIdleClient(IdleClient* client) = 0;

    // The file dialog for files of an extension (an Open dialog when open,
    // else a Save dialog). fileName holds the proposal and receives the
    // choice, relative to the data folder when it lies there. Answers IDOK
    // when a file was chosen, else IDCANCEL.
    virtual int BrowseForFile(bool open, const CString& extension, CString& fileName) = 0;
    // A name as BrowseForFile or a project gives it, as a path: completed
    // with the default extension when it has none, in the data folder when
    // it names no folder of its own.
    virtual CString ResolveFilename(const CString& name, const CString& defaultExtension) = 0;

    // A file to read: on disk under the application's rule for file names,
    // else one the project carries; null when neither (the base has none).
    virtual std::unique_ptr<CFile> OpenReadFile(const CString& /*name*/, const CString& /*default_extension*/)
    {
        return nullptr;
    }

    // A call of the VST host through the plug-in (a module panel asks for
    // it); 0 without a host.
    virtual intptr_t CallVstHost(int32_t /*opcode*/, intptr_t /*index*/, intptr_t /*value*/, void* /*pointer*/,
                                 float /*opt*/)
    {
        return 0;
    }

protected:
    ~DocumentApp() = default;
};
