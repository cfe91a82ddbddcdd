#pragma once
// The processing object of a second-generation module: holds the module
// instance's processing interface, gives it sample buffers, timed events and
// the data its GUI part sends, and serves it the engine's host interface.
//
// Threads: construction, open, voice copies and destruction on the GUI
// thread while the engine is built or torn down; processing, events and the
// host calls made inside them on the audio thread, where nothing allocates
// and nothing waits. Every call into the library is guarded: an exception or
// a bad answer that can be checked never reaches the engine, and no
// exception of the engine reaches the library.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ug_base.h"
#include "vn_sdk/MpInterfaces.h"

class LookupTable;
class Module_Info3;

class ug_plugin3 : public ug_base {
public:
    // A wrapper for a type record (null: a wrapper without type and
    // instance, which does nothing).
    explicit ug_plugin3(Module_Info3* type);
    static ug_base* CreateUgPlugin3();
    ~ug_plugin3() override;

    // The interface handed to the instance at its creation.
    vnmp::IMpHost* GetHostInterface() noexcept { return &host_; }
    // Takes the instance's processing interface (one reference, released by
    // the destructor).
    void SetProcessingInterface(vnmp::IMpAudioPlugin* plugin) noexcept { plugin_ = plugin; }
    bool HasInstance() const noexcept { return plugin_ != nullptr; }
    Module_Info3* GetType() const noexcept { return type_; }

    // Gives the instance the address of every audio pin's samples at the
    // block offset and remembers the offset (GUI thread in open, else audio).
    void SetBuffers(int offset) noexcept;
    // 0 when the type has a processing pin of that id, direction and
    // datatype; else -1 after "SDK3 Module '%s'. pin %d : XML file don't
    // match InitPin()".
    int CheckPin(int pin_id, int direction, int datatype);

    // ug_base
    ug_base* Create() override { return CreateUgPlugin3(); }
    ug_base* Clone() override;
    void Process(int offset, int count) noexcept override;
    void Open() override;
    void HandleMessage(int id, my_input_stream& stream) override;
    void SetupPlugs() override;
    const char* GetClassName() const override { return "ug_plugin3"; }

private:
    class Host final : public vnmp::IMpHost {
    public:
        explicit Host(ug_plugin3& owner) : owner_(owner) {}
        int32_t QueryInterface(const vnmp::MpGuid* iid, void** object) override;
        int32_t AddRef() override { return 0; }
        int32_t Release() override { return 0; }
        int32_t SetPin(int32_t time, int32_t pin_id, int32_t size, const void* bytes) override;
        int32_t SetPinStreaming(int32_t time, int32_t pin_id, int32_t streaming) override;
        int32_t Sleep() override;
        int32_t SendMessageToGui(int32_t id, int32_t size, const void* bytes) override;
        int32_t GetBlockSize(int32_t* size) override;
        int32_t GetSampleRate(float* rate) override;
        int32_t GetHandle(int32_t* handle) override;
        int32_t GetHostId(int32_t max_chars, char16_t* text) override;
        int32_t GetHostVersion(int32_t* version) override;
        int32_t GetHostVendorString(int32_t max_chars, char16_t* text) override;
        int32_t QueryAfterVendorString(int32_t* answer) override;
        int32_t IsPolyphonic(int32_t* polyphonic) override;
        int32_t QueryAfterPolyphony(int32_t* answer) override;
        int32_t AllocateSharedMemory(const char16_t* name, void** data, float sample_rate, int32_t size,
                                     int32_t* needs_filling) override;
        int32_t ResolveFilename(const char16_t* name, int32_t max_chars, char16_t* text) override;
        int32_t OpenProtectedFile(const char16_t* name, vnmp::IProtectedFile** file) override;

    private:
        ug_plugin3& owner_;
    };

    // The instance threw: it is called no more; told once.
    void Fail(const char* what) noexcept;
    bool InSetup() const noexcept { return setup_depth_ > 0; }
    void DeliverGuiData(int32_t id, int32_t count, const uint8_t* bytes) noexcept;

    Host host_{*this};
    vnmp::IMpAudioPlugin* plugin_ = nullptr;
    Module_Info3* type_;
    int32_t buffer_offset_ = 0;
    bool failed_ = false;
    int setup_depth_ = 0;  // GUI-thread calls (open, destruction) in progress
    std::u16string vendor_;
    std::vector<std::shared_ptr<LookupTable>> tables_;  // held while the instance may read them
    std::vector<uint8_t> gui_data_;                     // "sdk" bytes, storage made at open
};
