#pragma once
#include "parameters/PatchManagerServices.h"
// What the plug-in object asks of the project it plays: the document's
// identity and flags, the top container's pins, programs and state, its
// exported parameters, and its processing graph. The project object owns
// everything it hands out. GUI thread unless a call says otherwise.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/text/CString.h"

class CUG;
class CVisualOb;
class VnAudioMaster;
class dsp_patch_host;
class my_input_stream;
class ug_container;

// One exported patch parameter, GUI side.
class ExportedParameter {
public:
    virtual ~ExportedParameter() = default;
    virtual CString GetName() const = 0;
    virtual CString GetDisplayText() const = 0;
    // Normalised value 0 to 1.
    virtual float GetNormalized() const = 0;
    // Stores the value, reports it (PluginProjectServices) and sends it to
    // the audio side. From the host: reported with the host as its origin.
    virtual void SetNormalized(float value) = 0;
    virtual void SetNormalizedFromHost(float value) = 0;
    virtual bool IsPersistent() const = 0;
    virtual bool IsPrivate() const = 0;
    // Set while loaded or echoed values are applied: not reported to the host.
    virtual bool IsQuietToHost() const = 0;
    // The position in the host's list; -1 when not exported.
    virtual void SetHostIndex(int32_t index) = 0;
    // Handle of the audio-side twin in the audio master's handle map.
    virtual int32_t GetHandle() const = 0;
};

// What the project reports back to the plug-in object.
class PluginProjectServices {
public:
    // A parameter's normalised value changed (host index; -1 not exported).
    virtual void OnPatchParameterChanged(int32_t hostIndex, float value, ParameterChangeOrigin origin) = 0;
    // The patch selected a program itself (a loaded state block).
    virtual void SetPluginCurrentProgram(int32_t program) = 0;
    // Programs or their values changed: the host should show them again.
    virtual void RequestHostRefresh() {}
    // What the audio-side patch memory asks of the plug-in object (program
    // count and choice, host time listeners); null when there is none.
    virtual dsp_patch_host* GetPatchHost() { return nullptr; }

protected:
    ~PluginProjectServices() = default;
};

// The editor window's size as the project stores it (pixels; 0 and 0 when
// it gives none).
struct EditorSize {
    int32_t width = 0;
    int32_t height = 0;
};

class PluginProject {
public:
    virtual ~PluginProject() = default;

    virtual void SetServices(PluginProjectServices* services) = 0;

    // Document.
    virtual CString GetUniqueIdText() const = 0;
    virtual CString GetVendor() const = 0;
    virtual CString GetProduct() const = 0;
    // Bit 0 synth, bit 1 stereo outputs, bit 3 sends time information.
    virtual int32_t GetPluginFlags() const = 0;
    virtual bool GetCanMono() const = 0;
    virtual int32_t GetProgramCount() const = 0;
    virtual EditorSize GetEditorSize() const = 0;

    // Top container.
    virtual CString GetTitle() const = 0;
    virtual bool HasPatchAutomatorInChain() const = 0;
    virtual int CountAudioPlugs(int direction) const = 0;
    // Name of the index-th audio pin of that direction; false when none.
    virtual bool GetAudioPlugName(int direction, int index, CString& name) const = 0;
    // A MIDI pin of that direction that is not a spare.
    virtual bool HasMidiPlug(int direction) const = 0;
    virtual int GetProgram() const = 0;
    virtual void SetProgram(int program) = 0;
    // The GUI side follows a program the audio side has taken already.
    virtual void FollowAudioProgram(int program) = 0;
    virtual CString GetProgramNameIndexed(int index) const = 0;
    virtual void SetProgramName(const CString& name) = 0;
    virtual void CopyCurrentProgram(int first, int last) = 0;
    // The block stays owned by the project until the next call.
    virtual int32_t GetChunk(void** data, bool isPreset) = 0;
    // Applies all of a block or nothing; 0 on failure (reported).
    virtual int32_t SetChunk(const void* data, int32_t size, bool isPreset) = 0;
    // Every parameter that is not private, in the manager's order.
    virtual std::vector<ExportedParameter*> CreateVstParameters() = 0;
    // The module whose panel the editor shows (the top container), or null.
    virtual CUG* GetPanelModule() const { return nullptr; }
    // Builds the top container's panel view inside the editor's root view
    // (as its owned child), afresh for each opening of the editor.
    virtual void CreatePanelView(CVisualOb& host) = 0;

    // Processing graph (GUI thread, engine stopped): builds the graph with
    // the plug-in's own input and output modules, registers the audio-side
    // objects with the master and sorts it. Throws VnException on a
    // feedback loop. The project owns the graph until ForgetDspGraph.
    virtual ug_container* CreateDspGraph(VnAudioMaster& master) = 0;
    virtual void DeleteDspGraph() = 0;
    // Audio thread: a program change from the host's other thread.
    virtual void ChangeProgramOnAudioThread(int program) noexcept = 0;
    // A message from the audio side to an object of the project, by its
    // handle (GUI thread); unknown handles are ignored.
    virtual void ReceiveDspMessage(int32_t /*handle*/, int32_t /*id*/, my_input_stream& /*stream*/) {}
};
