#pragma once
// The audio side of a container's patch memory, which lives above the
// engine. The container owns it and passes it what is its own.
class my_input_stream;

class ContainerPatchMemory {
public:
    virtual ~ContainerPatchMemory() = default;
    // GUI thread, while the container opens.
    virtual void Open() = 0;
    // "setp", "setc" and "mono" from the GUI side (audio thread).
    virtual void HandleMessage(int id, my_input_stream& stream) = 0;
};
