#pragma once
// The document classes a type record falls back on when its registration
// names none: a plain document module, the document of a GUI-side module,
// and the documents of module-library modules.
// They live above the registry; the start-up installs them before the first
// type is registered. Any thread after that (read only).
#include "registry/RegistrationRecords.h"

struct DefaultDocumentFactories {
    DocFactory module = nullptr;
    DocFactory gui_module = nullptr;
    // Modules of first-generation module libraries: without a panel part
    // (the library has only the legacy entry), and with one.
    DocFactory plugin = nullptr;
    DocFactory plugin_with_gui = nullptr;
    // Modules of second-generation module libraries.
    DocFactory second_generation = nullptr;
};

void SetDefaultDocumentFactories(const DefaultDocumentFactories& factories) noexcept;
const DefaultDocumentFactories& GetDefaultDocumentFactories() noexcept;
