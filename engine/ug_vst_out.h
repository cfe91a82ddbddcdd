#pragma once
#include <atomic>
#include <vector>

#include "engine/MidiByteFifo.h"
#include "engine/ug_midi_device.h"
#include "engine/ug_module.h"

// "VST Output": hands the patch's audio to the host's output buffers,
// collects the patch's MIDI for the host, and services the message queues
// about every 10 ms. Pin 0 is the MIDI input, pins 1..n the audio inputs.
class ug_vst_out : public ug_module<ug_vst_out, ug_midi_device> {
public:
    enum Pin { PN_MIDI_IN, PN_FIRST_AUDIO, PN_COUNT };
    // Room for the thousands of messages a block may carry to the host.
    static constexpr int kMidiFifoBytes = 1 << 17;
    static constexpr const char* kClassName = "ug_vst_out";
    static constexpr auto Pins()
    {
        return std::array{
            MidiIn<ug_vst_out>(PN_MIDI_IN, &ug_vst_out::midi_input_),
            ModulePin<ug_vst_out>{PN_FIRST_AUDIO,
                                  {.name = u"Audio",
                                   .datatype = DT_FSAMPLE,
                                   .flags = IO_LINEAR_INPUT | IO_VARIABLE_PIN | IO_AUTO_DUPLICATE}},
        };
    }

    ug_vst_out();
    void Open() override;
    void Close() override;
    void HandleEvent(VarnolaEvent* e) noexcept override;

    // Audio thread, before each host block: the host's output buffers and
    // their count. Pins beyond the count write into buffer 0; buffers beyond
    // the count are never touched, and with none the module writes nothing.
    void SetHostBuffers(float* const* buffers, int count) noexcept;

    MidiByteFifo& GetMidiFifo() noexcept { return fifo_; }
    // Messages lost because the queue to the host was full (any thread).
    uint32_t LostMidiCount() const noexcept { return lost_midi_.load(std::memory_order_relaxed); }
    int GetServicePeriod() const noexcept { return service_period_; }
    int AudioPinCount() const noexcept { return GetPlugCount() - PN_FIRST_AUDIO; }
    static int CalcServicePeriod(float sample_rate, int block_size) noexcept;

private:
    void StartQueueService();
    void Choose(int offset, int count) noexcept;
    void Copy(int offset, int count) noexcept;
    void Add(int offset, int count) noexcept;

    MidiByteFifo fifo_;
    std::atomic<uint32_t> lost_midi_{0};
    int service_period_ = 0;
    std::vector<float*> host_;          // write position per audio pin
    std::vector<const float*> inputs_;  // source block per audio pin; null when unwired
};

static_assert(PinTableIsValid(ug_vst_out::Pins(), ug_vst_out::PN_COUNT));
