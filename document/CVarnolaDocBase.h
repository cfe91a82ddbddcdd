#pragma once

// The document: the project's root container, its project-wide texts and
// flags, and the map of object handles. Owned by the application object.
// GUI thread only.

#include "document/DocumentRecord.h"
#include "document/ProjectFileVersion.h"
#include "document/UniqueSnowflakeMap.h"
#include "platform/mfc/CArchive.h"
#include "platform/text/CString.h"

#include <cstdint>
#include <memory>

class CContainer;
class DocumentApp;
class IdleClient;

class CVarnolaDocBase {
public:
    explicit CVarnolaDocBase(DocumentApp* app);
    virtual ~CVarnolaDocBase();
    CVarnolaDocBase(const CVarnolaDocBase&) = delete;
    CVarnolaDocBase& operator=(const CVarnolaDocBase&) = delete;

    // An empty project: a root container "Main" of the registered type
    // "Container". Answers 1.
    virtual int OnNewDocument();
    virtual int Query() { return 0; }
    // Base: keeps everything and answers false.
    virtual bool DeleteContents() { return false; }
    virtual void SetModifiedFlag(bool /*modified*/) {}
    virtual void Hook1() {}
    virtual void Hook2() {}

    // Reads a project (the archive must be loading; a storing one raises the
    // write-only archive exception). Answers false for a project of a newer
    // file version, after its message; archive errors propagate, and then
    // the global file version is the one from before the call. root receives
    // the loaded root container and may be set even when an error follows.
    bool Serialize(CArchive& ar, CContainer*& root, bool importing);

    // The first child of the root container that is an enabled container.
    CContainer* GetTopContainer() const;
    CContainer* GetRootContainer() const { return m_root; }

    // Shows the about text in the modal about box owned by parentWindow (a
    // CWnd*, or null); an empty text shows nothing.
    void ShowAboutBox(void* parentWindow);

    const DocumentSettings& Settings() const { return m_settings; }
    int32_t GetFileVersion() const { return m_fileVersion; }
    const CString& GetProjectName() const { return m_settings.projectName; }
    const CString& GetUniqueIdText() const { return m_settings.uniqueId; }
    const CString& GetVendorText() const { return m_settings.vendorText; }
    const CString& GetSecondVendorText() const { return m_secondVendorText; }
    const CString& GetProductText() const { return m_settings.productText; }
    const CString& GetAboutText() const { return m_settings.aboutText; }
    int32_t GetPluginFlags() const { return m_settings.pluginFlags; }
    int32_t GetProgramCount() const { return m_settings.programCount; }
    bool GetCanMono() const { return m_settings.canMono; }
    bool IsLoaded() const { return m_loaded; }
    UniqueSnowflakeMap& GetHandleMap() { return *m_handles; }
    // A fresh, empty handle map (after a failed load: the old one may name
    // destroyed objects).
    void ResetHandleMap() { m_handles = std::make_unique<UniqueSnowflakeMap>(); }
    // The same with handles drawn from a fixed seed, for a tool that must
    // give one description the same handles every time it writes it.
    void ResetHandleMap(std::uint64_t seed) { m_handles = std::make_unique<UniqueSnowflakeMap>(seed); }
    DocumentApp* GetApp() const { return m_app; }
    // Whether panel objects dragged in a view snap to its grid; projects do
    // not store it, so it is off unless set.
    bool GetSnapToGrid() const { return m_snapToGrid; }
    void SetSnapToGrid(bool on) { m_snapToGrid = on; }
    // The application's idle list; nothing without an application.
    void AddIdleClient(IdleClient* client);
    void RemoveIdleClient(IdleClient* client);

protected:
    CContainer* m_root = nullptr;  // owned

private:
    DocumentSettings m_settings;
    CString m_secondVendorText;  // never read from a project
    std::unique_ptr<UniqueSnowflakeMap> m_handles = std::make_unique<UniqueSnowflakeMap>();
    int32_t m_fileVersion = CURRENT_FILE_VERSION;
    DocumentApp* m_app;  // not owned
    bool m_loaded = false;
    bool m_snapToGrid = false;
};
