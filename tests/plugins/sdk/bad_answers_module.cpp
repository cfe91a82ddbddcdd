// Module types that give bad answers, and one good one beside them:
//   0 "SDK Pins Without End"  every pin index answers 1
//   1 "SDK Odd Datatype"      a pin of datatype 77
//   2 (no ID)                 the record has a name only
//   3 "SDK Survivor"          a working doubler
//   4 "SDK Clash"             an ID the test gives a built-in type first
//   5 "SDK Throwing Maker"    its constructor throws
//   6 "SDK Throwing Pins"     its pin listing throws
#include <stdexcept>

#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

namespace {

class Endless : public VNModule_base {
public:
    using VNModule_base::VNModule_base;
    bool GetPinProperties(int32_t, VNPinProperties* p) override
    {
        p->datatype = DT_FLOAT;
        p->name = "Again";
        return true;
    }
};

class OddDatatype : public VNModule_base {
public:
    using VNModule_base::VNModule_base;
    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        if (index > 0) return false;
        p->datatype = 77;
        p->name = "Odd";
        return true;
    }
};

class Doubler : public VNModule_base {
public:
    using VNModule_base::VNModule_base;
    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        if (index > 1) return false;
        p->variable = index == 0 ? &in_ : &out_;
        p->direction = index == 0 ? DR_IN : DR_OUT;
        p->datatype = DT_FSAMPLE;
        p->name = index == 0 ? "In" : "Out";
        return true;
    }
    void Open() override
    {
        VNModule_base::Open();
        SetSubProcess<&Doubler::Run>();
    }
    int32_t Run(int32_t offset, int32_t frames)
    {
        for (int32_t s = offset; s < offset + frames; ++s) out_[s] = 2.0f * in_[s];
        return 0;
    }

private:
    float* in_ = nullptr;
    float* out_ = nullptr;
};

class ThrowingMaker : public VNModule_base {
public:
    ThrowingMaker(HostCallback callback, void* host) : VNModule_base(callback, host)
    {
        throw std::runtime_error("no module today");
    }
};

class ThrowingPins : public VNModule_base {
public:
    using VNModule_base::VNModule_base;
    bool GetPinProperties(int32_t, VNPinProperties*) override { throw std::runtime_error("no pins today"); }
};

const ModuleType kTypes[] = {
    {.name = "SDK Pins Without End",
     .unique_id = "SDK Pins Without End",
     .make_processing = &MakeProcessingPart<Endless>},
    {.name = "SDK Odd Datatype", .unique_id = "SDK Odd Datatype", .make_processing = &MakeProcessingPart<OddDatatype>},
    {.name = "SDK Nameless", .unique_id = nullptr, .make_processing = &MakeProcessingPart<Doubler>},
    {.name = "SDK Survivor", .unique_id = "SDK Survivor", .make_processing = &MakeProcessingPart<Doubler>},
    {.name = "SDK Clash", .unique_id = "SDK Clash", .make_processing = &MakeProcessingPart<Doubler>},
    {.name = "SDK Throwing Maker",
     .unique_id = "SDK Throwing Maker",
     .make_processing = &MakeProcessingPart<ThrowingMaker>},
    {.name = "SDK Throwing Pins",
     .unique_id = "SDK Throwing Pins",
     .make_processing = &MakeProcessingPart<ThrowingPins>},
};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
