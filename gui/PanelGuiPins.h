#pragma once
// Hands the GUI-pin owners a panel builder made to the editor's root view:
// they join its table and their pins are joined along the document's
// wires (Part of every panel build and of every module added later).
// Nothing happens in a tree without the editor's view. GUI thread only.

#include "document/GuiPinBinding.h"

class CDocOb;
class CVisualOb;

// where: any visual of the tree; object: a document object of the document
// whose modules the owners belong to.
void JoinGuiPins(CVisualOb& where, CDocOb& object, const GuiPinOwnerMap& fresh);
// Takes the module's entry out of the root view's table.
void ForgetGuiPinOwner(CVisualOb& where, int module_handle);
