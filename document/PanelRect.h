#pragma once
// A module document's own rectangle on the panel view, for the classes that
// keep it apart from the rectangles of their other views.
#include "document/DocRect.h"

class CArchive;
class Notifier;

// The 16 bytes after the module's own part; a short read is the archive's
// end of file and leaves the rectangle as it was.
void SerializePanelRect(CArchive& ar, DocRect& held);
// A new rectangle is stored and announced to the module's listeners
// (NOTIFY_RECT with the panel view kind); an equal one sends nothing.
void SetPanelRect(Notifier& module, DocRect& held, const DocRect& rect);
