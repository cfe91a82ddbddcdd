/*
 * Surrounds one module with scripted sources on its audio inputs and recorders on its audio
 * outputs, then runs the engine block by block. The constructor does the wiring, Play loads the
 * scripts, Start reserves the recorders' memory before the engine starts, and Run advances time
 * and notes after each block whether the module sleeps. Scripts and reservations must be in place
 * before the engine runs.
 */
#include "tests/modules/utility/ModuleUnderTest.h"

#include <algorithm>

#include "engine/UPlug.h"
#include "platform/text/CString.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"

ug_base* CreateModule(const char16_t* id)
{
    // ModuleUnderTest reads the plugs of what it is given, so the null for an unknown id must not
    // reach it.
    Module_Info* type = LookupModuleInfo(CString(id));
    return type ? type->CreateDspObject() : nullptr;
}

void ug_script_source::Play(Value value, std::vector<Announcement> announcements)
{
    // The position in the script is not rewound, so a second call replaces the first only while
    // nothing has been generated.
    value_ = std::move(value);
    script_ = std::move(announcements);
}

void ug_script_source::Open()
{
    ug_base::Open();
    SetProcessFunction(&ug_script_source::Generate);
}

void ug_script_source::Generate(int offset, int count) noexcept
{
    // The end is exclusive: with the clock at 128 and 64 samples to make, an announcement at 192
    // waits for the next call. The loop stops at the first later time, hence the need for time
    // order.
    const uint32_t end = sample_clock + static_cast<uint32_t>(count);
    for (; next_ < script_.size() && script_[next_].time < end; ++next_)
        TransmitPinState(PN_OUT, script_[next_].time, script_[next_].state);
    for (int i = 0; i < count; ++i) out_[offset + i] = value_ ? value_(sample_clock + static_cast<uint32_t>(i)) : 0.0f;
}

void ug_state_recorder::Reserve(size_t n)
{
    capacity_ = n;
    samples.reserve(n);
    states.reserve(4096);
}

void ug_state_recorder::OnPlugStateChange(uint32_t time, Connector*, int state) noexcept
{
    // Beyond the reserved room announcements are dropped, so this noexcept call never allocates.
    if (states.size() < states.capacity()) states.push_back({time, state});
}

void ug_state_recorder::Record(int offset, int count) noexcept
{
    for (int i = 0; i < count && samples.size() < capacity_; ++i) samples.push_back(in_ ? in_[offset + i] : 0.0f);
}

ModuleUnderTest::ModuleUnderTest(ug_base* m, int extra, int extra_direction, int block)
    : h(kRate, block), module(m), block_(block)
{
    // The module is added first because the extra plugs must exist before the loop looks for audio
    // pins.
    h.Add(module, extra, extra_direction);
    const std::vector<UPlug*> plugs(module->plugs);
    for (UPlug* plug : plugs) {
        if (plug->datatype != DT_FSAMPLE) continue;
        if (plug->IsOutput()) {
            auto* recorder = h.Add(new ug_state_recorder());
            ug_base::ConnectPlugs(plug, recorder->GetPlug(ug_state_recorder::PN_IN));
            recorders_.push_back(recorder);
        } else {
            auto* source = h.Add(new ug_script_source());
            ug_base::ConnectPlugs(source->GetPlug(ug_script_source::PN_OUT), plug);
            sources_.push_back(source);
            input_pins_.push_back(plug->index);
        }
    }
    // Each input gets a static 0 V script; a later Play simply overwrites it.
    for (int k = 0; k < Inputs(); ++k) Hold(k, 0.0f);
}

void ModuleUnderTest::Play(int input, ug_script_source::Value value, std::vector<Announcement> announcements)
{
    sources_.at(static_cast<size_t>(input))->Play(std::move(value), std::move(announcements));
}

void ModuleUnderTest::Start(size_t frames)
{
    for (ug_state_recorder* r : recorders_) r->Reserve(frames);
    h.Start();
}

void ModuleUnderTest::Run(int frames)
{
    AudioChannels none;
    // Frames round up to whole blocks: 100 frames at a block of 64 run 128.
    for (int done = 0; done < frames; done += block_) {
        h.ProcessBlock(none, none, block_);
        asleep_.push_back(module->IsIdle());
    }
}
