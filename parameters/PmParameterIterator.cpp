/*
 * Copies the manager's parameter list in First and walks the copy; First and Next both end in
 * Skip, so the position rests on a matching parameter or at the end.
 */
#include "parameters/PmParameterIterator.h"

#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter_base.h"

PmParameterIterator::PmParameterIterator(CPatchManager& manager, int32_t handle) : m_manager(manager), m_handle(handle)
{
    First();
}

int32_t PmParameterIterator::First()
{
    m_parameters = m_manager.Parameters();
    m_position = 0;
    Skip();
    return 0;
}

int32_t PmParameterIterator::Next()
{
    // Further calls at the end leave the position there.
    if (m_position < m_parameters.size()) ++m_position;
    Skip();
    return 0;
}

void PmParameterIterator::Skip()
{
    while (m_position < m_parameters.size() &&
           !m_manager.Services().IsWithin(m_parameters[m_position]->GetModule(), m_handle))
        ++m_position;
}

int32_t PmParameterIterator::IsDone(bool& done)
{
    done = m_position >= m_parameters.size();
    return 0;
}

int32_t PmParameterIterator::Current(IGuiHostParameter*& parameter)
{
    parameter = m_position < m_parameters.size() ? m_parameters[m_position] : nullptr;
    return 0;
}

int32_t PmParameterIterator::Release()
{
    // The iterator must have been created with new and must not be used after this call.
    delete this;
    return 0;
}
