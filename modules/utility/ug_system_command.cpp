/*
 * Watches the trigger input and hands the current command text to a launcher on each rising edge.
 * A streaming trigger is scanned sample by sample in SubProcess, a resting one is checked once
 * when its state changes; both end in CheckTrigger, which shares level_ between them.
 */
#include "modules/utility/ug_system_command.h"

#include "engine/LogicLevel.h"
#include "engine/UPlug.h"
#include "platform/win/DynamicLibrary.h"

ug_system_command::ug_system_command()
{
    command_.reserve(kCommandReserve);
}

ug_system_command::~ug_system_command() = default;

std::filesystem::path ug_system_command::WorkingFolder()
{
    return vn::win::OwnLibraryPath().parent_path();
}

void ug_system_command::Open()
{
    ug_base::Open();
    launcher_ = std::make_unique<CommandLauncher>(GetModuleName(), WorkingFolder());
    // Without a thread the commands wait until the engine stops.
    launcher_->Start();
}

void ug_system_command::Close()
{
    if (launcher_) launcher_->Stop();
    ug_base::Close();
}

void ug_system_command::OnPlugStateChange(uint32_t /*time*/, Connector* from, int state) noexcept
{
    Wake();
    UPlug* input = PlugAt(PN_TRIGGER_IN);
    // A new command text starts nothing by itself; it waits for the next trigger.
    if (!from || from->to != input) return;
    input_state_ = state;
    if (state != ST_RUN) CheckTrigger(input->GetSampleValue());
    ResetStaticCount();
    SetProcessFunction(&ug_system_command::SubProcess);
}

void ug_system_command::CheckTrigger(float sample) noexcept
{
    // Falling edges pass through here too: they update level_, which arms the next rise, but
    // request nothing.
    if (!UpdateLogicLevel(sample, level_) || !level_) return;
    if (launcher_) launcher_->Request(command_);
}

void ug_system_command::SubProcess(int offset, int count) noexcept
{
    if (in_) {
        const float* in = in_ + offset;
        for (int i = 0; i < count; ++i) {
            // Between the two thresholds the level holds: 2.5 V keeps a high level high and a low
            // one low, so noise there cannot retrigger.
            const bool crosses = level_ ? in[i] < kLogicLowThreshold : in[i] > kLogicHighThreshold;
            if (crosses) CheckTrigger(in[i]);
        }
    }
    if (input_state_ == ST_RUN) return;
    static_count -= count;
    if (static_count <= 0) SetProcessFunction(&ug_base::TrySleep);
}
