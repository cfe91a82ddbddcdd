#pragma once
#include <vector>

#include "engine/MidiByteFifo.h"
#include "engine/ug_midi_device.h"

// "VST Output": hands the patch's audio to the host's output buffers,
// collects the patch's MIDI for the host, and services the message queues
// about every 10 ms. Pin 0 is the MIDI input, pins 1..n the audio inputs.
class ug_vst_out : public ug_midi_device {
public:
    enum Pin { PN_MIDI_IN = 0, PN_FIRST_AUDIO = 1 };
    static constexpr int kMidiFifoBytes = 1024;

    ug_vst_out();
    static ug_base* CreateInstance() { return new ug_vst_out(); }
    ug_base* Create() override { return new ug_vst_out(); }
    const char* GetClassName() const override { return "ug_vst_out"; }

    void ListPins(PinList& pins) override;
    void Open() override;
    void Close() override;
    void HandleEvent(VarnolaEvent* e) override;

    // Audio thread, before each host block: the host's output buffers and
    // their count. Pins beyond the count write into buffer 0; buffers beyond
    // the count are never touched, and with none the module writes nothing.
    void SetHostBuffers(float* const* buffers, int count) noexcept;

    MidiByteFifo& GetMidiFifo() noexcept { return fifo_; }
    int GetServicePeriod() const noexcept { return service_period_; }
    int AudioPinCount() const noexcept { return GetPlugCount() - PN_FIRST_AUDIO; }
    static int CalcServicePeriod(float sample_rate, int block_size) noexcept;

private:
    void StartQueueService();
    void ServiceQueuesAndRepost();
    void Choose(int offset, int count);
    void Copy(int offset, int count);
    void Add(int offset, int count);

    MidiByteFifo fifo_;
    int service_period_ = 0;
    std::vector<float*> host_;          // write position per audio pin
    std::vector<const float*> inputs_;  // source block per audio pin; null when unwired
};
