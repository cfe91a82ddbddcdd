#pragma once
// The services a container gives its patch manager: the document's handle
// map, the audio master's GUI-to-audio queue while the container has a
// processing object, and the module tree. GUI thread only.

#include "document/UniqueSnowflakeMap.h"
#include "parameters/PatchManagerServices.h"

class CContainer;

class ContainerPatchServices : public PatchManagerServices {
public:
    // container: not owned, outlives the services.
    explicit ContainerPatchServices(CContainer* container) : m_container(container) {}

    UniqueSnowflakeMap& GetHandleMap() override;
    interThreadQue* GetDspQueue() override;
    int32_t GetContainerHandle() override;
    int32_t GetNumPrograms() override;
    // The document's program count, within patch memory's.
    int32_t GetHostProgramCount() override;
    void OnProgramsChanged() override;
    // The program and bank file commands of the container.
    void DoPatchCommand(int32_t command) override;
    bool IgnoresProgramChange(CUG* module) override;
    std::u16string GetModulePath(CUG* module) override;
    bool IsWithin(CUG* module, int32_t handle) override;
    int32_t GetPluginKind(CUG* module) override;

private:
    CContainer* m_container;
    UniqueSnowflakeMap m_ownMap;  // used while the container belongs to no document
};
