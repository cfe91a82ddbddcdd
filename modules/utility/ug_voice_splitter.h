#pragma once
#include "engine/ug_base.h"

// "VoiceSplitter": voice n of a polyphonic signal goes to output n + 1; the
// other outputs of that voice's copy stay silent, and a voice without a
// matching output is dropped. Outputs beyond the first are added on the
// document side (duplicated pin).
class ug_voice_splitter : public ug_base {
public:
    enum Pin { PN_INPUT = 0, PN_FIRST_OUTPUT = 1 };

    static ug_base* CreateInstance() { return new ug_voice_splitter(); }
    ug_base* Create() override { return new ug_voice_splitter(); }
    const char* GetClassName() const override { return "ug_voice_splitter"; }

    void ListPins(PinList& pins) override;
    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) override;

    int Position() const noexcept { return position_; }
    int OwnOutputIndex() const noexcept { return own_index_; }

private:
    void Copy(int offset, int count);
    void CopyThenSleep(int offset, int count);

    UPlug* own_output_ = nullptr;
    float* input_ = nullptr;
    float* own_buffer_ = nullptr;
    int position_ = -1;
    int own_index_ = -2;
};
