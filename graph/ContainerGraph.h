#pragma once
// The processing graph of a container: its modules and wires turned into
// processing objects and connections when the engine starts. GUI thread,
// engine stopped.
class CContainer;
class VnAudioMaster;
class ug_container;

// The container's processing container with the graph below it built and
// wired; null when the container is disabled or its type makes no processing
// container. Owned by the caller. Installs the module factory on master.
ug_container* CreateContainerGraph(CContainer& container, VnAudioMaster& master);

// Sets up voices, sorts for execution and creates the voices; throws
// VnException on a feedback loop.
void FinishContainerGraph(CContainer& container);
