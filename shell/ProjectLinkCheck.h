#pragma once

// Whether every link the engine follows in a read project leads somewhere
// sound, once the read has relinked type records and before the surplus
// records go: each patch parameter names a module of the tree; each pin's
// description is the pin's own or a kept record's; and each module's
// processing pins are the ones its type lists, in its order, with their
// directions and data types (the engine reaches pins and their buffers by
// that position). A damaged file can break each of these and still parse;
// the project is then refused before anything runs. GUI thread only.

class CContainer;

bool AreProjectLinksSound(CContainer* root);
