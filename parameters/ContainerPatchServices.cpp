/*
 * Answers each question by asking the container at the time of the call, so the answers follow the
 * container when it joins a document or when its audio object comes and goes. The one thing held
 * besides the container pointer is a handle map that stands in for the document's. Calls that take
 * a module accept null and give a neutral answer: false, zero or an empty path.
 */
#include "parameters/ContainerPatchServices.h"

#include <algorithm>

#include "document/CContainer.h"
#include "document/CUG.h"
#include "document/CVarnolaDocBase.h"
#include "engine/VnAudioMaster.h"
#include "engine/ug_base.h"
#include "registry/Module_Info.h"

UniqueSnowflakeMap& ContainerPatchServices::GetHandleMap()
{
    // The map returned can change between calls once the container gets a document, so a kept
    // reference may go stale.
    if (CVarnolaDocBase* document = m_container->GetDocument()) return document->GetHandleMap();
    return m_ownMap;
}

interThreadQue* ContainerPatchServices::GetDspQueue()
{
    ug_base* dsp = m_container->GetDspModule();
    if (dsp == nullptr) return nullptr;
    VnAudioMaster* master = dsp->AudioMaster();
    return master ? &master->GuiToDspQueue() : nullptr;
}

int32_t ContainerPatchServices::GetContainerHandle()
{
    return m_container->GetHandle();
}

int32_t ContainerPatchServices::GetNumPrograms()
{
    return m_container->GetNumPrograms();
}

int32_t ContainerPatchServices::GetHostProgramCount()
{
    const int32_t kept = GetNumPrograms();
    const CVarnolaDocBase* document = m_container->GetDocument();
    // std::clamp needs an upper bound no lower than 1, hence the inner max. With 128 kept, a
    // document count of 200 gives 128 and 0 gives 1; without a document the kept count passes
    // through unclamped.
    return document ? std::clamp(document->GetProgramCount(), 1, std::max(kept, 1)) : kept;
}

void ContainerPatchServices::OnProgramsChanged()
{
    m_container->OnProgramsChanged();
}

void ContainerPatchServices::DoPatchCommand(int32_t command)
{
    m_container->DoPatchCommand(command);
}

bool ContainerPatchServices::IgnoresProgramChange(CUG* module)
{
    if (module == nullptr) return false;
    CContainer* parent = module->GetParent();
    // The parent's setting decides, so a container passed as the module is judged by the container
    // around it.
    return parent != nullptr && parent->IgnoresProgramChange();
}

std::u16string ContainerPatchServices::GetModulePath(CUG* module)
{
    return module ? module->GetPath().str() : std::u16string();
}

bool ContainerPatchServices::IsWithin(CUG* module, int32_t handle)
{
    // The walk starts at the module itself, so a module counts as within its own handle.
    for (CDocOb* object = module; object != nullptr; object = object->GetParent()) {
        if (object->GetHandle() == handle) return true;
    }
    return false;
}

int32_t ContainerPatchServices::GetPluginKind(CUG* module)
{
    Module_Info* type = module ? module->GetType() : nullptr;
    return type ? type->GetPluginKind() : 0;
}
