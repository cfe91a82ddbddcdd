#pragma once

// Whether every link the engine follows in a read project leads somewhere
// sound. Structure, checked once the tree is read: each patch parameter
// names a module of the tree, and each module's processing pins are the ones
// its registered type lists, in its order, with their directions and data
// types, and pins that repeat only where the type lists them (the engine
// reaches pins and their buffers by that position).
// Descriptions, checked before the surplus records go when the pins were not
// relinked: each pin's description is the pin's own or a kept record's. A
// damaged file can break each of these and still parse; the project is then
// refused before anything runs. GUI thread only.

class CContainer;

enum class LinkCheck { Structure, Descriptions };

bool AreProjectLinksSound(CContainer* root, LinkCheck check);
