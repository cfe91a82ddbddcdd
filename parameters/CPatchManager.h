#pragma once
// The GUI-side owner of a container's patch memory: its patch parameters, the
// current program and the program names, the MIDI channel and voice
// allocation mode. Serves panel clients as an IGuiHost, tells the host about
// parameter changes, reads its project record and reads and writes the patch
// value block (the host's chunk). GUI thread only.

#include "parameters/IGuiHostParameter.h"
#include "parameters/PatchManagerServices.h"
#include "platform/mfc/CObject.h"
#include "platform/text/CString.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CArchive;
class CContainer;
class CUG;
class GuiPatchAutomator;
class IPlug;
class PatchParameter_base;
class UniqueSnowflakeMap;
struct ParameterDescriptionRecord;

inline constexpr int32_t PATCH_VALUE_BLOCK_VERSION = 852174;
inline constexpr int32_t kDefaultVoiceAllocationMode = 0x300;

class CPatchManager : public CObject, public IGuiHost {
    DECLARE_SERIAL(CPatchManager)

public:
    explicit CPatchManager(CContainer* container = nullptr);
    CPatchManager(const CPatchManager&) = delete;
    CPatchManager& operator=(const CPatchManager&) = delete;
    ~CPatchManager() override;

    // Where the manager reaches the document, the audio side and the host
    // (not owned). Without them, its container answers (ContainerPatchServices);
    // without a container, a headless set: 128 programs, no audio side, a
    // handle map of the manager's own.
    void SetServices(PatchManagerServices* services);
    PatchManagerServices& Services() const;

    CContainer* GetContainer() const { return m_container; }
    // Links the manager to its container (after loading); the container's
    // services then answer unless others were set.
    void SetContainer(CContainer* container)
    {
        if (container == m_container) return;
        m_container = container;
        if (m_services == nullptr) m_headless.reset();
    }

    int32_t GetCurrentPatch() const { return m_currentPatch; }
    void SetCurrentPatch(int32_t patch);
    // The audio side has changed to this patch already: the GUI side follows
    // without telling it again (a second change there would undo values set
    // since).
    void FollowAudioPatch(int32_t patch);
    CString GetProgramName(int32_t patch) const;
    void SetProgramName(int32_t patch, const CString& name);
    void CopyPatch(int32_t first, int32_t last);

    int32_t GetMidiChannel() const { return m_midiChannel; }
    void SetMidiChannel(int32_t channel) { m_midiChannel = channel; }
    int32_t GetVoiceAllocationMode() const { return m_voiceAllocationMode; }
    void SetVoiceAllocationMode(int32_t mode) { m_voiceAllocationMode = mode; }

    void OnParameterChanged(PatchParameter_base* parameter, int32_t field, int32_t voice, const void* data,
                            int32_t size);
    // The host's own change of a parameter: reported to the services with its
    // origin, so the plug-in does not hand it back to the host.
    void SetNormalizedFromHost(PatchParameter_base* parameter, float normalized);
    // The module's parameter for the record's id, made when it does not exist
    // yet; null for a record datatype that has no parameter class.
    PatchParameter_base* CreateParameter(CUG* module, const ParameterDescriptionRecord* record);
    PatchParameter_base* GetHostParameter(const CString& name, bool create);
    PatchParameter_base* FindParameter(CUG* module, int32_t parameterId) const;
    // This manager's parameter with that handle, or null.
    PatchParameter_base* FindByHandle(int32_t handle) const;
    PatchParameter_base* FindByLegacyId(int32_t legacyId) const;
    void RemoveModuleParameters(CUG* module, int32_t parameterId);
    // Files a parameter made elsewhere; the manager takes ownership.
    void AddParameter(PatchParameter_base* parameter);
    // Hands the parameters of every module within the container with that
    // handle (the container included) over to another manager, settings and
    // handles unchanged. A container that gets patch memory of its own takes
    // its modules' parameters from the manager that served them so far.
    void MoveParametersWithin(int32_t containerHandle, CPatchManager& to);
    void RegisterHandles(UniqueSnowflakeMap& map);
    void ClearDspPlugs();
    // Ties a stored GUI pin's variable to its parameter: a patch-memory
    // mapper of the pin's datatype, bound through the patch automator.
    void CreateControlMapper(IPlug* pin);
    // The container's patch automator, made on first use (owned).
    GuiPatchAutomator* GetGuiPatchAutomator();
    GuiPatchAutomator* FindGuiPatchAutomator() const { return m_automator.get(); }
    // The parameters the host sees: every non-private one, in the manager's
    // order. The plug-in object makes one exported host parameter for each
    // (its param_info_new) and sets their host indices.
    std::vector<PatchParameter_base*> ExportedParameters() const;

    void Serialize(CArchive& ar) override;
    void SavePatchValueBlock(CArchive& ar, bool preset);
    // Reads a block of any accepted version. The whole block is read and
    // checked before anything of it is applied: a damaged block changes
    // nothing and is reported. Answers true when the block was applied (an
    // unknown version is ignored silently and answers false).
    bool LoadPatchValueBlock(CArchive& ar, bool preset);

    // Parameters in the manager's order (modules in key order, each module's
    // parameters in insertion order). Not owned by the caller.
    std::vector<PatchParameter_base*> Parameters() const;
    int32_t GetParameterCount() const { return static_cast<int32_t>(m_parameters.size()); }

    // GUI clients (not owned), in registration order.
    const std::vector<IPluginGui*>& Clients() const { return m_clients; }

    // IGuiHost
    int32_t RegisterClient(IPluginGui* client) override;
    int32_t UnregisterClient(IPluginGui* client) override;
    int32_t GetParameter(int32_t handle, IGuiHostParameter*& parameter) override;
    int32_t CreateParameterIterator(int32_t handle, IGuiHostParameterIterator*& iterator) override;

    // The GUI-to-audio queue while the container runs; null otherwise.
    interThreadQue* GetDspQueue() const;
    // Posts a 4-byte message to the container's audio side ("setc", "mono").
    void SendContainerMessage(const char* id, int32_t value);

private:
    int32_t m_currentPatch = 0;
    int32_t m_midiChannel = -1;
    std::map<int32_t, CString> m_programNames;
    std::multimap<CUG*, std::unique_ptr<PatchParameter_base>> m_parameters;
    CContainer* m_container = nullptr;
    std::vector<IPluginGui*> m_clients;
    ParameterChangeOrigin write_origin_ = ParameterChangeOrigin::PATCH;
    int32_t m_voiceAllocationMode = kDefaultVoiceAllocationMode;

    PatchManagerServices* m_services = nullptr;
    std::unique_ptr<PatchManagerServices> m_headless;
    std::unique_ptr<GuiPatchAutomator> m_automator;
};

// Reads a CPatchManager object (or null) from the archive.
CArchive& operator>>(CArchive& ar, CPatchManager*& manager);
