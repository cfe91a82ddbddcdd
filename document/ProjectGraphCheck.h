#pragma once

// Whether a project's object graph, as read from an archive, keeps the
// ownership rules the document relies on: every module, wire and pin has
// exactly one owner, no container holds itself, every wire joins two pins of
// the tree and is listed only by the pins it joins, and no patch manager
// serves two containers. A damaged file can break each of these and still
// parse; such a graph is refused before anything uses it. Pin description
// chains are finite and their elements belong to one pin (the module types'
// shared descriptions aside). GUI thread only.

class CContainer;

bool IsProjectGraphSound(CContainer* root);
