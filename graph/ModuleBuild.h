#pragma once
// Building one processing module from its document module or its type
// record. GUI thread, while the graph is built and the engine is stopped.
class CUG;
class Module_Info;
class VnAudioMaster;
class ug_base;
class ug_container;

// The processing object of a document module that is not a container,
// not yet in any container; null when the module is disabled or has no
// type. A note source sets its container's polyphony from its pins.
ug_base* CreateModuleForDocument(CUG& cug, ug_container* container);

// Plugs for the document module's pins on the processing side, the twin's
// handle and the back-pointer. master may be null (a module built alone).
void BuildModuleFromDocument(ug_base& module, CUG& cug, VnAudioMaster* master);

// The second processing object a document module builds beside `module`
// (its own, already placed and given its plugs): put into the same
// container, given plugs from the same document module and joined to
// `module`. Nothing for modules that build one object.
void BuildDspPartner(CUG& cug, ug_base& module);

// Plugs from the type record, for modules a container makes itself.
void BuildModuleFromType(ug_base& module, Module_Info* type);

// Initial values from the document pins (after the container's modules exist).
void InitModulePlugValues(ug_base& module);

// Joins the processing plugs of an IO module's boundary pins with those of
// their partners outside, so that values and connections cross the container.
void LinkBoundaryPlugs(CUG& io_module);
