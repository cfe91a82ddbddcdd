#pragma once
// The document classes a type record falls back on when its registration
// names none: a plain document module, and the document of a GUI-side module.
// They live above the registry; the start-up installs them before the first
// type is registered. Any thread after that (read only).
#include "registry/RegistrationRecords.h"

struct DefaultDocumentFactories {
    DocFactory module = nullptr;
    DocFactory gui_module = nullptr;
};

void SetDefaultDocumentFactories(const DefaultDocumentFactories& factories) noexcept;
const DefaultDocumentFactories& GetDefaultDocumentFactories() noexcept;
