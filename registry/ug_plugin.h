#pragma once
// The processing wrappers of first-generation module libraries: ug_plugin
// runs an instance made through the legacy main, ug_plugin2 (below) one made
// through makeModule. A wrapper describes the module's pins to the engine,
// binding each pin to the module's own variable, hands the module its
// events, calls its process function and answers its host calls.
//
// Threads: pin listing, plug set-up, open, close and voice copies run on the
// GUI thread while the engine is stopped; everything else on the audio
// thread. Every call into the library is guarded: an exception or a bad
// answer that can be checked (counts, indices, sizes, null pointers) never
// reaches the engine, and no exception of the engine reaches the library.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ug_base.h"
#include "platform/text/CString.h"
#include "registry/ModuleTypeFlags.h"
#include "registry/ModuleTypeRecord.h"
#include "registry/ResourceIds.h"
#include "vn_sdk/ModuleInterface.h"

class LookupTable;
class Module_Info_Plugin;

class ug_plugin : public ug_base {
public:
    // A wrapper bound to no type and no instance: it lists no pins and
    // sends nothing (the type record's registered processing factory).
    static ug_base* CreateInstance();
    // "Plugin": the type a document module of an unknown library type falls
    // back to.
    static constexpr ModuleTypeRecord kType{u"Plugin", NAME_PLUGIN, GROUP_HIDDEN, MI_STRUCTURE_VIEW, &CreateInstance};
    explicit ug_plugin(Module_Info_Plugin* type = nullptr);
    ~ug_plugin() override;

    // Takes the instance a legacy main made (its magic is checked by the
    // caller) and writes this wrapper into its host word.
    void AcceptLegacyBlock(vn::sdk::LegacyEntryBlock* block);
    bool HasInstance() const noexcept { return block_ != nullptr; }
    void* Block() const noexcept { return block_; }
    Module_Info_Plugin* GetType() const noexcept { return type_; }

    // Why the module's pin list was refused (empty: it was not). Lists the
    // pins on first use.
    const CString& PinProblem();

    // The engine's answer to a host call of the module (audio thread, or the
    // GUI thread inside open, close and pin listing).
    virtual intptr_t HostDispatcher(int32_t opcode, intptr_t index, intptr_t value, void* pointer, float opt) noexcept;
    // A call of the module's dispatcher; 0 without an instance.
    intptr_t CallDispatcher(int32_t opcode, intptr_t index = 0, intptr_t value = 0, void* pointer = nullptr,
                            float opt = 0.0f) noexcept;

    // ug_base
    ug_base* Create() override { return new ug_plugin(type_); }
    ug_base* Clone() override;
    void Process(int offset, int count) noexcept override;
    void Resume() noexcept override;
    void PatchChange(uint32_t time, int patch) noexcept override;
    void ListPins(PinList& pins) override;
    void SetupPlugs() override;
    void Open() override;
    void Close() override;
    void HandleMessage(int id, my_input_stream& stream) override;
    bool CanSleep() const override;
    void SetPinValueFromEvent(const VarnolaEvent* e) override;
    const char* GetClassName() const override { return "ug_plugin"; }

    // The host callback given to the legacy main.
    static intptr_t LegacyHostCallbackThunk(void* block, int32_t opcode, intptr_t index, intptr_t value, void* pointer,
                                            float opt) noexcept;
    // The wrapper that host calls made inside a legacy main reach.
    static void SetBeingCreated(ug_plugin* wrapper) noexcept;

protected:
    // One text or blob pin: the engine keeps the value and points the
    // module's variable (a const char* or a VNBlob) at its own copy.
    struct Conversion {
        int32_t pin = -1;  // processing pin number
        int32_t datatype = DT_STRING;
        bool code_page_1252 = false;
        void* target = nullptr;  // the module's variable, or own_text / own_blob
        std::string narrow;
        const char* own_text = nullptr;
        vn::sdk::VNBlob own_blob;
    };
    // A pin as the module listed it, with the texts the description points at.
    struct ListedPin {
        std::u16string name, default_text, list;
        PinDescription description;
        bool processing = false;
        int32_t processing_index = -1;
        uint32_t module_flags = 0;
        void* module_variable = nullptr;  // a text or blob pin's variable, withheld from the description
    };

    Conversion* FindConversion(int pin) noexcept;
    void RefreshConversion(Conversion& c) noexcept;
    void RefreshConversions() noexcept;
    // The module failed (threw): it is called no more; told once.
    void Fail(const char* what) noexcept;
    bool InSetup() const noexcept { return setup_depth_ > 0; }
    // The first call after the module slept tells it first (DSP_RESUME 0).
    void ResumeAfterSleep() noexcept;
    const ListedPin* ListedForPlug(int processing_index) const noexcept;
    int MidiInputNumber(int plug_index) const noexcept;

    Module_Info_Plugin* type_;
    vn::sdk::Dispatcher dispatcher_ = nullptr;
    void* block_ = nullptr;
    vn::sdk::LegacyProcessFunction legacy_process_ = nullptr;
    std::vector<std::unique_ptr<Conversion>> conversions_;
    bool failed_ = false;
    bool asleep_ = false;  // left the run list through HOST_SLEEP
    // Depth of the GUI-thread calls (open, close, listing) in progress.
    int setup_depth_ = 0;

private:
    void DescribePins();
    void SendPinUpdate(int pin, int state, uint32_t time) noexcept;
    void SendMidi(int pin, uint32_t message, uint32_t time) noexcept;
    intptr_t SharedTable(const char* name, intptr_t count, float rate, float** out) noexcept;
    void SetOutputText(int pin, const char* text) noexcept;
    void ResolvePinFilename(int pin, char* buffer, intptr_t bytes) noexcept;
    void ResolveWideFilename(const char16_t* name, char16_t* buffer, intptr_t units) noexcept;
    void SendGuiData(intptr_t count, intptr_t id, const void* bytes) noexcept;
    intptr_t AddModuleEvent(const vn::sdk::VNEvent* e) noexcept;
    void LegacyRefreshText(int pin, intptr_t handle) noexcept;

    bool described_ = false;
    CString pin_problem_;
    std::vector<ListedPin> listed_;
    std::string vendor_;                                // narrow, for HOST_GET_HOST_STRING
    std::vector<std::shared_ptr<LookupTable>> tables_;  // held while the module may read them
    std::vector<std::u16string> legacy_texts_;          // per pin: the text of its last forwarded event
    std::vector<uint8_t> gui_data_;                     // "sdk" bytes for DSP_GUI_DATA
};

class ug_plugin2 final : public ug_plugin {
public:
    explicit ug_plugin2(Module_Info_Plugin* type) : ug_plugin(type) {}

    // Takes the instance makeModule made (magic checked by the caller).
    void AcceptBlock(vn::sdk::ModuleEntryBlock* block);

    intptr_t HostDispatcher(int32_t opcode, intptr_t index, intptr_t value, void* pointer, float opt) noexcept override;
    ug_base* Clone() override;
    void Process(int offset, int count) noexcept override;
    void HandleEvent(VarnolaEvent* e) noexcept override;
    const char* GetClassName() const override { return "ug_plugin2"; }

    // The host callback given to makeModule for processing parts.
    static intptr_t HostCallbackThunk(void* block, int32_t opcode, intptr_t index, intptr_t value, void* pointer,
                                      float opt) noexcept;

private:
    // The process function of ug_base's loop: the module's sub-process.
    void RunModule(int offset, int count) noexcept;

    void* object_ = nullptr;
    vn::sdk::ProcessFunction sub_process_ = nullptr;
    vn::sdk::EventFunction event_ = nullptr;
};
