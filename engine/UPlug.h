#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/PinDescription.h"
#include "engine/StreamState.h"

class ug_base;
class UPlug;
class USampBlock;

// A wire between two processing plugs. Listed by both plugs; deleted by the
// wiring code (UPlug::DisconnectAll, ug_base::ConnectPlugs).
struct Connector {
    UPlug* from;  // output
    UPlug* to;    // input
};

enum PlugFlags : int {
    PF_NON_LINEAR = 0x2,      // a voice signal here makes the module per-voice
    PF_VOICE_SIGNAL = 0x4,    // set by voice propagation
    PF_GROWING = 0x10,        // takes further sources itself (an adder's input)
    PF_VALUE_PENDING = 0x20,  // value set from the GUI side, still to be sent on
    PF_OWNS_STORAGE = 0x40,
    PF_STORED = 0x80,         // description flagged IO_PATCH_STORE or IO_DSP_AND_UI
    PF_HOST_CONTROL = 0x100,  // description flagged IO_HOST_CONNECT
};

// One pin of a processing module. Built, connected and given values on the GUI
// thread while the engine is stopped; TransmitState and the sample accessors
// run on the audio thread.
class UPlug {
public:
    UPlug(ug_base* owner, const PinDescription& description);
    UPlug(ug_base* owner, int direction, int datatype);
    UPlug(ug_base* owner, const UPlug& copy_of);  // for voice clones
    virtual ~UPlug();
    UPlug(const UPlug&) = delete;
    UPlug& operator=(const UPlug&) = delete;

    // Gives the plug its storage (sample block, or owned value storage when the
    // plug has no module variable).
    void CreateBuffer();

    USampBlock* GetSampleBlock() const noexcept;
    float* GetSamplePointer() const noexcept;
    float GetSampleValue() const noexcept;

    bool HasConnectors() const noexcept { return !connectors.empty(); }
    bool IsConnected() const noexcept;
    bool IsOutput() const noexcept { return direction == DR_OUT; }
    void RemoveConnector(Connector* c);
    void DisconnectAll();

    // Announces a stream state change to every receiver (audio thread).
    void TransmitState(uint32_t time, int state);

    // Initial value from text (GUI thread, engine stopped).
    void SetValueFromString(std::u16string_view text);
    void ParseValue(std::u16string_view text);

    // Moves this boundary plug's connections onto its peer's connections.
    void Bypass();

    template <class T>
    T* ValueAs() const noexcept
    {
        return static_cast<T*>(value_ptr);
    }

    ug_base* owner;
    void* value_ptr = nullptr;
    float** buffer_slot = nullptr;
    int direction;
    int datatype;
    UPlug* boundary_peer = nullptr;
    int flags = 0;
    UPlug* redirect = nullptr;
    std::vector<Connector*> connectors;
    int stream_state = ST_STOP;
    uint32_t static_time = 0xFFFFFFFFu;
    int plug_id = -1;
    int index = -1;

private:
    void FreeStorage() noexcept;
    UPlug* AttachPrivateSource();

    // Empty braces would set only the first member of a union: the widest
    // member carries the initializer, so no byte of a pointer is left unset.
    union {
        void* owned = nullptr;
        int16_t enum_value;
        uint8_t bool_value;
        float float_value;
        int32_t int_value;
        USampBlock* source_block;  // audio input: the connected output's block
    } storage_;
};
