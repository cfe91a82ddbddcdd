#pragma once
#include <string>

#include "engine/ug_control.h"
#include "engine/ug_module.h"
#include "modules/utility/PanelControlPins.h"
#include "registry/ModuleTypeRecord.h"

// "Text Entry": the audio side of a panel text field. The text, stored per
// program in patch memory, arrives on "patchValue" and leaves on "Text
// Out" at once.
class ug_text_entry : public ug_module<ug_text_entry, ug_control> {
public:
    enum Pin {
        PN_TEXT_OUT = ug_control::PN_COUNT,
        PN_SHOW_TITLE,
        PN_PATCH_VALUE,
        PN_PATCH_VALUE_GUI,  // panel side only
        PN_HINT,             // panel side only
        PN_COUNT
    };
    static constexpr const char* kClassName = "ug_text_entry";
    static constexpr auto Pins()
    {
        using M = ug_text_entry;
        return JoinPins(BasePins<M>(), std::array{
                                           ModulePin<M>{PN_TEXT_OUT,
                                                        {.name = u"Text Out",
                                                         .direction = DR_OUT,
                                                         .datatype = DT_TEXT,
                                                         .default_text = u"0",
                                                         .flags = IO_AUTO_CONFIGURE_PARAMETER},
                                                        &M::text_out_},
                                           ShowTitleIn<M>(PN_SHOW_TITLE),
                                           PatchValueIn<M>(PN_PATCH_VALUE, DT_TEXT, &M::patch_value_),
                                           PatchValueToPanel<M>(PN_PATCH_VALUE_GUI, DT_TEXT),
                                           HintToPanel<M>(PN_HINT),
                                       });
    }
    static constexpr ModuleTypeRecord kType{u"Text Entry", NAME_TEXT_ENTRY, GROUP_CONTROLS,
                                            MI_PANEL_GUI | MI_STRUCTURE_VIEW, &CreateInstance};
    // Room for the texts a panel field holds, so that a new text arriving
    // on the audio thread does not allocate.
    static constexpr size_t kTextReserve = 1024;

    ug_text_entry();

    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

private:
    std::u16string patch_value_;
    std::u16string text_out_;
};

static_assert(PinTableIsValid(ug_text_entry::Pins(), ug_text_entry::PN_COUNT));
