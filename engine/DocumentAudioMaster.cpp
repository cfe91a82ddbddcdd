/*
 * Keeps one process-wide map from document address to audio master, locked on each access. Setting
 * null erases the entry, so a lookup gives null for a cleared document and for one never recorded.
 */
#include "engine/DocumentAudioMaster.h"

#include <map>
#include <mutex>

namespace {

struct Table {
    std::mutex lock;   // GUI threads of several plug-in instances; never the audio thread
    std::map<const CVarnolaDocBase*, VnAudioMaster*> masters;
};

Table& Masters()
{
    // Built on first use, so even a static initializer may call.
    static Table t;
    return t;
}

}  // namespace

void SetDocumentAudioMaster(const CVarnolaDocBase* document, VnAudioMaster* master)
{
    Table& t = Masters();
    std::lock_guard<std::mutex> guard(t.lock);
    if (master)
        t.masters[document] = master;
    else
        t.masters.erase(document);
}

VnAudioMaster* GetDocumentAudioMaster(const CVarnolaDocBase* document)
{
    Table& t = Masters();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.masters.find(document);
    return it == t.masters.end() ? nullptr : it->second;
}
