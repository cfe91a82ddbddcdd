#pragma once
// Enters every serialisable class of a project archive (modules, containers,
// wires, pins, pin descriptions, module type records, patch managers,
// embedded files, skins) in the class registry that archives create objects
// from: one ordered list, run once per process. Any thread; call before any
// load.
void RegisterDocumentClasses();
