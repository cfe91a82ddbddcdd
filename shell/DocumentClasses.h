#pragma once
// Enters every serialisable class of a project archive (modules, containers,
// wires, pins, pin descriptions, module type records, patch managers,
// embedded files, skins) in the class registry that archives create objects
// from: one ordered list, run once per process. Any thread; call before any
// load. Archives find classes by name, so the order is the start-up's own
// and stored projects do not depend on it.

#include <span>

#include "platform/mfc/CObject.h"

void RegisterDocumentClasses();

// The classes RegisterDocumentClasses enters, in its order.
std::span<const CRuntimeClass* const> DocumentClassTable();
