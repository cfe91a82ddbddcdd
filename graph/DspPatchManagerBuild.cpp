/*
 * Builds the audio-side counterpart of a patch memory from the document's parameters.
 * CreateDspPatchManager makes the manager and one twin for each parameter that calls for it, and
 * InitDspTwin fills the twin with values, metadata and pin bindings. The plugs collected on a
 * parameter are used up in the process, so they have to be gathered before the manager is created.
 */
#include "graph/DspPatchManagerBuild.h"

#include "document/CUG.h"
#include "engine/FourCharCode.h"
#include "engine/UPlug.h"
#include "engine/interThreadQue.h"
#include "engine/interThreadQueUser.h"
#include "engine/my_msg_que_output_stream.h"
#include "engine/my_output_stream.h"
#include "engine/ug_container.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter_base.h"
#include "parameters/dsp_patch_manager.h"
#include "parameters/dsp_patch_parameter_base.h"
#include "parameters/ug_patch_param_watcher.h"
#include "registry/IPlug.h"

namespace {

// Counts the bytes a metadata record takes.
class SizeStream final : public my_output_stream {
public:
    void Write(const void*, int count) override { bytes += count; }
    int bytes = 0;
};

// The audio-side pin index of the parameter's stored pin, or -1; output is
// set when that pin is a module output that is not also a GUI pin.
int AudioPinIndex(const PatchParameter_base& parameter, bool& output)
{
    output = false;
    CUG* module = parameter.GetModule();
    if (!module) return -1;
    int index = 0;
    for (IPlug* pin : module->Plugs()) {
        // Pins that exist only for the GUI are left out of the count, so that the index fits the
        // audio side. With a GUI pin, an audio pin and then the stored pin, the result is 1. A
        // stored pin that is itself GUI-only is passed over too and ends in -1.
        if (pin->IsUiCommunication() && !pin->IsDspAndUi()) continue;
        if (pin->IsStored() && pin->GetParameterId() == parameter.GetParameterId()) {
            output = pin->GetDirection() == DR_OUT && !pin->IsDspAndUi();
            return index;
        }
        ++index;
    }
    return -1;
}

}  // namespace

void InitDspTwin(PatchParameter_base& parameter, dsp_patch_parameter_base& twin)
{
    twin.handle = parameter.GetHandle();
    bool output = false;
    const int pin_index = AudioPinIndex(parameter, output);
    twin.polyphonic = parameter.GetPolyphonic();
    twin.polyphonic_gate = parameter.GetPolyphonicGate();
    twin.send_at_once = parameter.GetSendAtOnce();
    const int voices = parameter.GetRowCount();
    const int patches = parameter.GetPatchCount();
    twin.AllocateRows(patches, voices);
    // Stored values are loaded only for parameters that do not belong to a module output. The rows
    // must be allocated before any value is set.
    if (!output) {
        for (int v = 0; v < voices; ++v) {
            const PatchStorageBase* row = parameter.GetRow(v);
            for (int p = 0; row && p < row->GetPatchCount(); ++p)
                twin.SetRowValue(v, p, row->GetData(p), row->GetSize(p));
        }
    }
    // Metadata in its message form, read by the twin as the "meta" message.
    SizeStream size;
    // A first pass only measures: the byte count sizes the queue and also leads the message. A
    // parameter that writes no metadata sends none.
    parameter.WriteMetaData(size);
    if (size.bytes > 0) {
        // Holds just this one message: the metadata, the header and 64 bytes to spare, 4 of which
        // go to the leading byte count. It is filled and dispatched within this call, so the twin
        // has its metadata before it is bound below.
        interThreadQue local(size.bytes + interThreadQue::kHeaderBytes + 64);
        {
            my_msg_que_output_stream s(local, twin.handle, "meta");
            s << static_cast<int32_t>(size.bytes);
            parameter.WriteMetaData(s);
            s.Send();
        }
        struct Reader : interThreadQueUser {
            dsp_patch_parameter_base* twin;
            void OnQueMessage(int32_t, int32_t id, my_input_stream& stream) override
            {
                twin->ReceiveMessage(id, stream);
            }
        } reader;
        reader.twin = &twin;
        local.DispatchMessages(reader);
    }
    twin.sysex = std::u16string(parameter.GetAutomationSysex().view());
    twin.SetAutomationId(parameter.GetAutomationId());
    twin.module_handle = parameter.GetModule() ? parameter.GetModule()->GetHandle() : -1;
    // Plugs collected by the graph builder take precedence; the pin index counts only when there
    // are none.
    if (parameter.GetDspPlugs().empty()) {
        twin.BindToPin(pin_index);
        // An input that nothing feeds yet gets its feed from the setter, as
        // the plugs the graph builder collects do.
        if (twin.own_pin && !twin.own_pin->IsOutput() && twin.destinations.empty()) twin.BindToPlugs({twin.own_pin});
    } else {
        twin.BindToPlugs(parameter.GetDspPlugs());
    }
    // The list is valid for one build only. Left in place, it would hand this build's plugs to the
    // next twin.
    parameter.ClearDspPlugs();
}

std::unique_ptr<dsp_patch_manager> CreateDspPatchManager(CPatchManager& gui, ug_container* audio_container,
                                                         ug_base* automator_out)
{
    auto pm = std::make_unique<dsp_patch_manager>(audio_container);
    pm->current_patch = gui.GetCurrentPatch();
    pm->midi_channel = gui.GetMidiChannel();
    pm->voice_allocation_mode = gui.GetVoiceAllocationMode();
    for (PatchParameter_base* parameter : gui.Parameters()) {
        if (!parameter->HasDspTwin()) continue;
        bool output = false;
        // The watcher is fetched at the first parameter that sits on an audio output, and a patch
        // memory without one never asks for it. The order of the tests matters, because
        // AudioPinIndex sets output before it is read. Once found, the watcher is kept for the
        // remaining parameters.
        if (!pm->watcher && audio_container && AudioPinIndex(*parameter, output) >= 0 && output) {
            pm->watcher = dynamic_cast<ug_patch_param_watcher*>(audio_container->GetPatchParameterWatcher());
            if (pm->watcher) pm->watcher->automator_out = automator_out;
        }
        // A type code that yields no twin leaves the parameter without an audio side, and the loop
        // goes on.
        if (dsp_patch_parameter_base* twin = pm->CreateParameterByCode(parameter->GetDspTypeCode()))
            InitDspTwin(*parameter, *twin);
    }
    return pm;
}
