#pragma once
#include <string_view>

class ug_base;
class ug_container;

// Makes processing modules of registered types that the engine needs while
// it builds a graph but does not know itself (the patch-parameter setter and
// watcher). The graph builder installs it on the audio master. GUI thread,
// engine stopped.
class ModuleFactory {
public:
    // A new module of the type, added to the container's last voice and
    // given its pins; null when no such type is registered.
    virtual ug_base* CreateModule(std::u16string_view type_id, ug_container& container) = 0;

protected:
    ~ModuleFactory() = default;
};
