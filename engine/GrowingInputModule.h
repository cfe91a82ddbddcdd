#pragma once

class UPlug;

// A module whose input takes any number of wires by growing (an adder):
// ug_base::ConnectPlugs hands it every further source of that input.
class GrowingInputModule {
public:
    virtual void AddInput(UPlug* source) = 0;

protected:
    ~GrowingInputModule() = default;
};
