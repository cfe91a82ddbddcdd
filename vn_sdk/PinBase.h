#pragma once
// What the module-side pins of both interface generations share: the
// variable that holds the pin's value, its number and datatype, its last
// state, and the host calls that act on one pin. Module is the module base
// of the generation; it gives CallHost and SampleClock. Audio thread.
#include <cstdint>

#include "vn_sdk/ModuleInterface.h"

namespace vn::sdk {

template <class Module>
class PinBase {
public:
    PinBase() = default;
    virtual ~PinBase() = default;
    PinBase(const PinBase&) = delete;
    PinBase& operator=(const PinBase&) = delete;

    // Reports a new state of an output at a clock not before the module's.
    void TransmitStatusChange(int32_t sample_clock, int32_t state)
    {
        if (m_module) m_module->CallHost(HOST_PIN_UPDATE, index, state, ClockArgument(sample_clock));
    }
    // Sends a packed message (status in the low byte) at a clock not before
    // the module's: from an output to its wires, or back into one of the
    // module's own MIDI inputs.
    void SendMIDI(int32_t sample_clock, int32_t msg)
    {
        if (m_module) m_module->CallHost(HOST_SEND_MIDI, index, msg, ClockArgument(sample_clock));
    }
    bool IsConnected() { return m_module && m_module->CallHost(HOST_IS_PIN_CONNECTED, index) != 0; }
    // An audio pin's sample at the module's current clock; 0 for other pins.
    float GetValue()
    {
        if (!m_module || m_datatype != DT_FSAMPLE || !variable) return 0.0f;
        const float* buffer = *static_cast<float* const*>(variable);
        if (!buffer) return 0.0f;
        const intptr_t position = static_cast<intptr_t>(m_module->SampleClock()) -
                                  static_cast<intptr_t>(m_module->CallHost(HOST_GET_BLOCK_START_CLOCK));
        const intptr_t block = m_module->BlockSize();
        if (position < 0 || position >= block) return 0.0f;
        return buffer[position];
    }

    void* variable = nullptr;      // where the engine keeps the value (own storage when the module gives none)
    Module* m_module = nullptr;    // not owned
    int32_t index = 0;             // number among the module's processing pins
    int32_t status = ST_STOP;      // PinState
    int32_t m_datatype = DT_ENUM;  // Datatype
    union Storage {
        int16_t enum_value;
        uint8_t bool_value;
        float float_value;
        int32_t int_value;
        float* buffer;  // DT_FSAMPLE: the pin's sample buffer, asked for once
    } storage{.buffer = nullptr};

protected:
    // Prepares the pin; without a variable the pin's own storage holds the
    // value (an audio pin asks for its buffer once, here). int_storage: the
    // current generation keeps DT_INT values too, the legacy one does not.
    void InitPin(Module* module, int32_t pin_index, int32_t datatype, void* pin_variable, bool int_storage)
    {
        m_module = module;
        index = pin_index;
        m_datatype = datatype;
        status = ST_STOP;
        storage.buffer = nullptr;
        variable = pin_variable;
        if (variable) return;
        switch (datatype) {
        case DT_ENUM:
        case DT_BOOL:
        case DT_FLOAT:
            variable = &storage;
            break;
        case DT_INT:
            if (int_storage) variable = &storage;
            break;
        case DT_FSAMPLE:
            storage.buffer =
                module ? reinterpret_cast<float*>(module->CallHost(HOST_GET_PIN_BUFFER, pin_index)) : nullptr;
            variable = &storage.buffer;
            break;
        default:
            break;
        }
    }

private:
    // A clock travels in the pointer argument.
    static void* ClockArgument(int32_t clock) noexcept { return reinterpret_cast<void*>(static_cast<intptr_t>(clock)); }
};

}  // namespace vn::sdk
