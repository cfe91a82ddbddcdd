#pragma once

class CVarnolaDocBase;
class VnAudioMaster;

// Which audio master builds the processing graph of a document: the one of
// the application that owns the document. The application records it when
// it creates its master and clears it when it deletes it (GUI thread).
void SetDocumentAudioMaster(const CVarnolaDocBase* document, VnAudioMaster* master);
VnAudioMaster* GetDocumentAudioMaster(const CVarnolaDocBase* document);
