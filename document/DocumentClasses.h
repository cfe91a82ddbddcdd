#pragma once
// Enters the archive classes of the document model (modules, containers,
// wires, pins, pin descriptions, module type records) in the class registry
// that archives create objects from. Idempotent; call before any load.
void RegisterDocumentClasses();
