#pragma once
// The base of every module class: M's factory, copy, class name and pin list
// come from M itself. M gives
//   static constexpr const char* kClassName;     // processing class name
//   static constexpr auto Pins();                 // its constexpr pin table
// and Base is ug_base or one of the engine's module bases.
#include "engine/ModulePins.h"
#include "engine/ug_base.h"

template <class M, class Base = ug_base>
class ug_module : public Base {
public:
    static ug_base* CreateInstance() { return new M(); }
    ug_base* Create() override { return new M(); }
    const char* GetClassName() const override { return M::kClassName; }
    void ListPins(PinList& pins) override { ListPinTable(pins, M::Pins(), static_cast<M&>(*this)); }
};
