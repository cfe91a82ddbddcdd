#pragma once
// The document module that the panel part of a module library talks to. It
// lives above the registry (the document layer implements it); the registry
// hands it to makeModule as the panel part's host object. GUI thread.
#include <cstdint>

class PluginGuiHost {
public:
    // The engine's answer to a GUI host call; block is the panel block the
    // call came with.
    virtual intptr_t GuiHostCallback(void* block, int32_t opcode, intptr_t index, intptr_t value, void* pointer,
                                     float opt) noexcept = 0;

protected:
    ~PluginGuiHost() = default;
};
