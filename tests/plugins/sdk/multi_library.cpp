// A current-entry library with two module types: a doubler and a halver,
// whose name is not its unique ID.
#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

namespace {

// Multiplies an audio input by a ratio fixed at compile time, so one class template serves both
// module types. The library's type table names a factory for each instantiation. Open selects Run,
// which then reads and writes through the buffer pointers that GetPinProperties handed out for
// pins 0 and 1.
template <int Numerator, int Denominator>
class Scaler : public VNModule_base {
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
        SetSubProcess<&Scaler::Run>();
    }
    int32_t Run(int32_t offset, int32_t frames)
    {
        // Both parts are converted before dividing: 1/2 gives 0.5 here, where integer division
        // would give 0.
        constexpr float kFactor = static_cast<float>(Numerator) / static_cast<float>(Denominator);
        for (int32_t s = offset; s < offset + frames; ++s) out_[s] = in_[s] * kFactor;
        return 0;
    }

private:
    float* in_ = nullptr;
    float* out_ = nullptr;
};

const ModuleType kTypes[] = {
    {.name = "SDK Doubler",
     .unique_id = "SDK Doubler",
     .about = "Twice its input",
     .make_processing = &MakeProcessingPart<Scaler<2, 1>>},
    {.name = "SDK Half",
     .unique_id = "SDK Halver",
     .about = "Half its input",
     .make_processing = &MakeProcessingPart<Scaler<1, 2>>},
};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
