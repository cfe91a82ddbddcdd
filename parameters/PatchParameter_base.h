#pragma once
// The GUI-thread owner of one stored value of the patch: one value per program
// (128) and, when polyphonic, per voice (128 rows numbered like MIDI keys),
// with its metadata, MIDI automation and flags. Every change is told to the
// audio twin by message, to the manager's GUI clients and to the host. GUI
// thread only.

#include "document/UniqueSnowflake.h"
#include "parameters/IGuiHostParameter.h"
#include "parameters/ParameterField.h"
#include "parameters/PatchStorage.h"
#include "platform/text/CString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CPatchManager;
class CUG;
class IPlug;
class UPlug;
class my_input_stream;
class my_output_stream;

inline constexpr int32_t kPatchCount = 128;  // programs of a container
inline constexpr int32_t kVoiceRows = 128;   // rows of a polyphonic parameter

// AutomationId values that are not controllers.
inline constexpr int32_t kAutomationNone = -1;
inline constexpr int32_t kAutomationLearn = -2;

// Learn menu items (field "MenuSelection").
enum LearnMenuItem : int32_t { MENU_LEARN = 1, MENU_UNLEARN = 2, MENU_EDIT = 3 };

class PatchParameter_base : public ui_msg_target, public IGuiHostParameter {
public:
    PatchParameter_base();
    PatchParameter_base(const PatchParameter_base&) = delete;
    PatchParameter_base& operator=(const PatchParameter_base&) = delete;
    ~PatchParameter_base() override;

    using IGuiHostParameter::GetHandle;
    using UniqueSnowflake::GetHandle;

    // Messages from the audio twin: "lern" and "ppc".
    void ReceiveMessage(int32_t id, my_input_stream& stream) override;
    virtual bool HasDspTwin() const { return true; }
    virtual void Serialize(CArchive& ar);
    // One parameter record of a patch value block, without its type code.
    // patch: the program a preset covers, or -1 for a bank.
    virtual void ReadWriteValueBlock(CArchive& ar, int32_t patch, int32_t version, bool notify) = 0;
    // [int32 size when variable-size] + the Value bytes of voice 0 at the
    // effective patch.
    virtual void WriteValue(my_output_stream& stream);
    virtual void WriteMetaData(my_output_stream&) {}
    virtual void ReadChangedValues(my_input_stream& stream);
    // Announces Value and Normalized of voice 0, unless patch-independent.
    virtual void OnPatchChange(int32_t patch);
    virtual int32_t GetTypeCode() const = 0;
    virtual int32_t GetDspTypeCode() const = 0;
    virtual bool IsVariableSize() const { return false; }
    virtual void SendMetaData() {}
    virtual bool IsStored() const { return m_stored; }
    virtual bool IsPrivate() const { return m_private; }
    using IGuiHostParameter::IsPrivate;
    virtual void SetNormalized(float x) = 0;
    virtual float GetNormalized() const = 0;
    virtual CString GetDisplayText() const = 0;
    virtual void CopyPatch(int32_t first, int32_t last);
    // Writes a field. patch -1 means the effective patch.
    virtual void SetField(int32_t field, const void* data, int32_t size, int32_t voice, int32_t patch);
    // A malloc'd copy of a field (caller frees); null with size 0 when none.
    virtual void* GetFieldRaw(int32_t field, int32_t voice, int32_t patch, int32_t& size) const;
    virtual int32_t GetFieldSize(int32_t field, int32_t voice, int32_t patch) const;
    virtual void SetDefaultFromText(const CString&) {}

    // IGuiHostParameter
    int32_t Release() override { return 0; }
    int32_t IsAutomatable(bool& automatable) override;
    int32_t IsPolyphonic(bool& polyphonic) override;
    int32_t IsReserved(bool& answer) override;
    int32_t IsPrivate(bool& isPrivate) override;
    int32_t GetHandle(int32_t& handle) override;
    int32_t GetFieldType(int32_t field, int32_t& datatype) override;
    int32_t SetFieldRaw(int32_t field, int32_t voice, const void* data, int32_t size) override;
    int32_t GetFieldSize(int32_t field, int32_t voice, int32_t& size) override;
    int32_t GetFieldRaw(int32_t field, int32_t voice, void*& data, int32_t& size) override;

    // Tells the manager (GUI clients, host) the field's current value.
    void NotifyField(int32_t field, int32_t voice);
    // Rebuilds the rows; patches -1 means 1 when patch-independent, else 128.
    void AllocateStorage(bool initialise, int32_t patches = -1);
    void SetIgnoreProgramChange(bool ignore);
    void UpdatePatchCount();
    void AddDspPlug(UPlug* plug) { m_dspPlugs.push_back(plug); }
    void ClearDspPlugs() { m_dspPlugs.clear(); }
    const std::vector<UPlug*>& GetDspPlugs() const { return m_dspPlugs; }
    CString GetPath() const;

    void SendValue(int32_t patch, int32_t voice, bool bulk);
    void SendAutomationId();
    void SendAutomationSysex();

    bool IsPatchIndependent() const;
    int32_t EffectivePatch() const;
    int32_t GetPatchCount() const;  // patches of row 0 (0 without rows)
    int32_t GetRowCount() const { return static_cast<int32_t>(m_rows.size()); }
    PatchStorageBase* GetRow(int32_t voice) const;

    // Accessors of the plain fields.
    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }
    const CString& GetAutomationSysex() const { return m_sysex; }
    void SetAutomationSysex(const CString& text) { m_sysex = text; }
    int32_t GetAutomationId() const { return m_automationId; }
    void SetAutomationId(int32_t id) { m_automationId = id; }
    bool GetGrab() const { return m_grab; }
    bool IsQuietToHost() const { return m_quietToHost; }
    void SetQuietToHost(bool quiet) { m_quietToHost = quiet; }
    void SetPrivate(bool isPrivate) { m_private = isPrivate; }
    bool GetIgnoreProgramChange() const { return m_ignoreProgramChange; }
    CPatchManager* GetManager() const { return m_manager; }
    void SetManager(CPatchManager* manager) { m_manager = manager; }
    IPlug* GetOwnerPin() const { return m_ownerPin; }
    void SetOwnerPin(IPlug* pin) { m_ownerPin = pin; }
    const CString& GetHostControlName() const { return m_hostControlName; }
    void SetHostControlName(const CString& name) { m_hostControlName = name; }
    void SetStored(bool stored) { m_stored = stored; }
    CUG* GetModule() const { return m_module; }
    void SetModule(CUG* module) { m_module = module; }
    int32_t GetParameterId() const { return m_parameterId; }
    void SetParameterId(int32_t id) { m_parameterId = id; }
    bool GetPolyphonic() const { return m_polyphonic; }
    void SetPolyphonic(bool polyphonic) { m_polyphonic = polyphonic; }
    bool GetPolyphonicGate() const { return m_polyphonicGate; }
    void SetPolyphonicGate(bool gate) { m_polyphonicGate = gate; }
    int32_t GetHostIndex() const { return m_hostIndex; }
    void SetHostIndex(int32_t index) { m_hostIndex = index; }
    bool GetSendAtOnce() const { return m_sendAtOnce; }
    void SetSendAtOnce(bool atOnce) { m_sendAtOnce = atOnce; }
    int32_t GetLegacyId() const { return m_legacyId; }
    void SetLegacyId(int32_t id) { m_legacyId = id; }
    bool GetLegacyOrdered() const { return m_legacyOrdered; }
    void SetLegacyOrdered(bool ordered) { m_legacyOrdered = ordered; }

    // One parameter record of a patch value block, decoded but not applied.
    struct ValueRecord {
        std::vector<std::vector<uint8_t>> values;  // raw Value bytes, lowest program first
        bool hasAutomation = false;                // version 852174 carries the next two
        int32_t automationId = kAutomationNone;
        CString sysex;
    };
    // Reads a record (without its type code) of a parameter of GUI type code
    // `code`. A count outside 0..maxCount, a negative or oversized blob, an
    // unknown code or truncation raise CArchiveException; nothing is applied.
    static ValueRecord ReadValueRecord(CArchive& ar, int32_t code, int32_t version, int32_t maxCount);
    // Applies a record for the programs it covers from `patch` (-1: a bank).
    void ApplyValueRecord(const ValueRecord& record, int32_t patch, bool notify);
    // Writes this parameter's record at the newest version.
    void WriteValueRecord(CArchive& ar, int32_t patch) const;
    // The first program a record covers (patch -1: a bank).
    int32_t FirstCoveredPatch(int32_t patch) const;

    // Stores one value into (voice, patch) of the rows without sending or
    // announcing; false outside the rows.
    bool StoreRowValue(int32_t voice, int32_t patch, const void* data, int32_t size);

protected:
    // The typed part: datatype and byte size of the Value and Default fields,
    // the Default's raw bytes, and the metadata fields 5-8 and 13.
    virtual int32_t ValueDatatype() const = 0;
    virtual int32_t ValueFixedSize() const = 0;  // 0 for variable-size values
    virtual std::vector<uint8_t> DefaultRaw() const = 0;
    virtual bool SetTypedField(int32_t field, const void* data, int32_t size);
    virtual bool GetTypedField(int32_t field, std::vector<uint8_t>& bytes) const;
    virtual int32_t TypedFieldType(int32_t field) const;

    // Read and apply (loading) or write (storing) one value block record.
    void ReadWriteRecord(CArchive& ar, int32_t patch, int32_t version, bool notify);
    // Runs the learn menu.
    void RunLearnMenu(int32_t item);
    // The bytes of a field for (voice, patch); false when it has none.
    virtual bool FieldBytes(int32_t field, int32_t voice, int32_t patch, std::vector<uint8_t>& bytes) const;
    // Posts a message to the audio twin when the container runs.
    void PostToDsp(const char* id, const class DspMessage& message) const;

    // Holds the quiet-to-host marker for one scope.
    class QuietScope {
    public:
        QuietScope(PatchParameter_base& p, bool quiet) : m_p(p), m_saved(p.m_quietToHost) { p.m_quietToHost = quiet; }
        ~QuietScope() { m_p.m_quietToHost = m_saved; }
        QuietScope(const QuietScope&) = delete;
        QuietScope& operator=(const QuietScope&) = delete;

    private:
        PatchParameter_base& m_p;
        bool m_saved;
    };

    CString m_name;
    CString m_sysex;
    bool m_grab = false;
    int32_t m_automationId = kAutomationNone;
    bool m_quietToHost = false;
    bool m_fromAudio = false;
    bool m_private = false;
    bool m_ignoreProgramChange = true;
    CPatchManager* m_manager = nullptr;
    IPlug* m_ownerPin = nullptr;
    CString m_hostControlName;
    std::vector<std::unique_ptr<PatchStorageBase>> m_rows;
    std::vector<UPlug*> m_dspPlugs;
    bool m_stored = true;
    CUG* m_module = nullptr;
    int32_t m_parameterId = -1;
    bool m_polyphonic = false;
    bool m_polyphonicGate = false;
    int32_t m_hostIndex = -1;
    bool m_sendAtOnce = false;
    int32_t m_legacyId = -1;
    bool m_legacyOrdered = false;
};
