#pragma once
// The project document: owns the root container and the handle map of every
// document object, and knows whether a project has been read or created.
// GUI thread only.
#include <cstdint>
#include <memory>

#include "document/ProjectFileVersion.h"
#include "document/UniqueSnowflakeMap.h"
#include "platform/text/CString.h"

class CContainer;
class CVarnolaAppBase;
class IdleClient;

class CVarnolaDocBase {
public:
    explicit CVarnolaDocBase(CVarnolaAppBase* app);
    virtual ~CVarnolaDocBase();
    CVarnolaDocBase(const CVarnolaDocBase&) = delete;
    CVarnolaDocBase& operator=(const CVarnolaDocBase&) = delete;

    // An empty project: a root container of type "Container" titled "Main".
    virtual int OnNewDocument();
    virtual int Query() { return 0; }
    virtual bool DeleteContents() { return false; }
    // The modified-flag hook.
    virtual void SetModifiedFlag(bool /*modified*/) {}
    virtual void Hook1() {}
    virtual void Hook2() {}

    CContainer* GetTopContainer() const;
    CContainer* GetRootContainer() const { return m_root; }
    const CString& GetUniqueIdText() const { return m_uniqueId; }
    int32_t GetFileVersion() const { return m_fileVersion; }
    bool IsLoaded() const { return m_loaded; }
    UniqueSnowflakeMap& GetHandleMap() { return *m_handles; }
    void ResetHandleMap() { m_handles = std::make_unique<UniqueSnowflakeMap>(); }
    CVarnolaAppBase* GetApp() const { return m_app; }
    void AddIdleClient(IdleClient* client);
    void RemoveIdleClient(IdleClient* client);

protected:
    CContainer* m_root = nullptr;  // owned

private:
    CString m_uniqueId;
    std::unique_ptr<UniqueSnowflakeMap> m_handles = std::make_unique<UniqueSnowflakeMap>();
    int32_t m_fileVersion = CURRENT_FILE_VERSION;
    CVarnolaAppBase* m_app;  // not owned
    bool m_loaded = false;
};
