#pragma once
// Document object of "Control Plugs": the plain module document under its
// own stored class name, with no features and deaf to messages, since the
// panel document it serves does that work.
#include <cstdint>

#include "document/CUG.h"

class CControlPlugs : public CUG {
    DECLARE_SERIAL(CControlPlugs)

public:
    CControlPlugs() = default;
    explicit CControlPlugs(Module_Info* type) : CUG(type) {}
    static CUG* CreateInstance(Module_Info* type) { return new CControlPlugs(type); }

    bool GetFeature(int32_t, FeatureInfo&) override { return false; }
    // Every message is ignored, "refr" and "pat2" too: nothing is read.
    void ReceiveMessage(int, my_input_stream&) override {}
    void Refresh() override {}

private:
    [[maybe_unused]] int32_t reserved_ = 0;  // carried, never archived
};
