#pragma once
#include "engine/ug_module.h"

// The module inside a container whose pins are the container's connections to
// the level above; also the source of constant values set on unwired inputs.
class ug_io_mod : public ug_module<ug_io_mod> {
public:
    enum Pin { PN_SPARE, PN_COUNT };
    static constexpr const char* kClassName = "ug_io_mod";
    static constexpr auto Pins()
    {
        return std::array{
            ModulePin<ug_io_mod>{PN_SPARE,
                                 {.name = u"Spare",
                                  .datatype = DT_FSAMPLE,
                                  .default_text = u"0",
                                  .flags = IO_AUTO_RENAME | IO_AUTO_DUPLICATE | IO_VARIABLE_PIN | IO_CONTAINER_IO,
                                  .notes = u"Connection to modules outside (at higher level of structure)"}},
        };
    }

    ug_io_mod();
    void Open() override;
};

static_assert(PinTableIsValid(ug_io_mod::Pins(), ug_io_mod::PN_COUNT));
