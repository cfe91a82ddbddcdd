#pragma once
// Walks a patch manager's parameters, stopping only at those whose owning
// module, or a container enclosing it, has the handle given at creation.
// GUI thread only; the manager must not change its parameters during a walk.

#include "parameters/IGuiHostParameter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CPatchManager;
class PatchParameter_base;

class PmParameterIterator final : public IGuiHostParameterIterator {
public:
    PmParameterIterator(CPatchManager& manager, int32_t handle);

    int32_t First() override;
    int32_t Next() override;
    int32_t IsDone(bool& done) override;
    int32_t Current(IGuiHostParameter*& parameter) override;
    int32_t Release() override;

private:
    void Skip();

    CPatchManager& m_manager;
    int32_t m_handle;
    std::vector<PatchParameter_base*> m_parameters;
    std::size_t m_position = 0;
};
