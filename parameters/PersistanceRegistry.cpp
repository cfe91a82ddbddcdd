/*
 * Maps each parameter type code to a small factory object, so that stored codes can be turned into
 * objects. The constructor fills the map with the GUI-side types and then lets the audio side add
 * its own. CreateGui and CreateDsp share that map, and each gets null from a factory of the other
 * side.
 */
#include "parameters/PersistanceRegistry.h"

#include "parameters/HostParameters.h"
#include "parameters/PatchParameter.h"
#include "parameters/dsp_patch_parameter.h"

PersistanceRegistry::PersistanceRegistry()
{
    // The code appears twice, as map key and as template argument, and the two must agree.
    Register(0, std::make_unique<PersistanceRegister<PatchParameter_enum, 0>>());
    Register(1, std::make_unique<PersistanceRegister<PatchParameter_text, 1>>());
    Register(4, std::make_unique<PersistanceRegister<PatchParameter_bool, 4>>());
    Register(6, std::make_unique<PersistanceRegister<PatchParameter_float, 6>>());
    Register(8, std::make_unique<PersistanceRegister<PatchParameter_int, 8>>());
    Register(10, std::make_unique<PersistanceRegister<PatchParameter_blob, 10>>());
    Register(25, std::make_unique<PersistanceRegister<PatchParameter_host_Program, 25>>());
    Register(26, std::make_unique<PersistanceRegister<PatchParameter_host_ProgramName, 26>>());
    Register(27, std::make_unique<PersistanceRegister<PatchParameter_host_ProgramNamesList, 27>>());
    RegisterDspParameterTypes(*this);
}

PersistanceRegistry::~PersistanceRegistry() = default;

void PersistanceRegistry::Register(int32_t code, std::unique_ptr<PersistanceRegister_base> factory)
{
    // try_emplace leaves an existing entry alone, and the rejected factory is deleted when the
    // parameter goes out of scope.
    if (factory) m_factories.try_emplace(code, std::move(factory));
}

std::unique_ptr<PatchParameter_base> PersistanceRegistry::CreateGui(int32_t code) const
{
    auto it = m_factories.find(code);
    if (it == m_factories.end()) return nullptr;
    return std::unique_ptr<PatchParameter_base>(it->second->CreateGui());
}

dsp_patch_parameter_base* PersistanceRegistry::CreateDsp(int32_t code) const
{
    auto it = m_factories.find(code);
    // The caller owns the returned object and must delete it.
    return it == m_factories.end() ? nullptr : it->second->CreateDsp();
}

PersistanceRegistry& GetPersistanceRegistry()
{
    static PersistanceRegistry registry;
    return registry;
}
