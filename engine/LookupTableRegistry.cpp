/*
 * Searches a list of tables by name and element type, then shares the stored table, hands it back
 * for refilling or makes a new one. Both public calls go through Find, which leaves sizing and
 * filling to the caller.
 */
#include "engine/LookupTableRegistry.h"

std::shared_ptr<LookupTable> LookupTableRegistry::Find(const CString& name, bool integer, int size_tag, int entry_count)
{
    for (Entry& e : entries_) {
        if (e.integer != integer || e.name != name) continue;
        // A table still waiting to be filled has no meaningful count yet, so only an initialised
        // one is compared.
        const bool count_differs = entry_count >= 0 && e.table->initialised && e.table->GetCount() != entry_count;
        if (e.size_tag == size_tag && !count_differs) return e.table;
        e.size_tag = size_tag;
        // A count of 1 means the registry holds the only reference.
        if (e.table.use_count() == 1) {
            e.table->initialised = false;
        } else if (integer) {
            e.table = std::make_shared<ULookup_Integer>();
        } else {
            e.table = std::make_shared<ULookup>();
        }
        return e.table;
    }
    std::shared_ptr<LookupTable> table;
    if (integer)
        table = std::make_shared<ULookup_Integer>();
    else
        table = std::make_shared<ULookup>();
    entries_.push_back(Entry{name, integer, size_tag, table});
    return table;
}

std::shared_ptr<ULookup> LookupTableRegistry::FindOrCreate(const CString& name, int size_tag, int entry_count)
{
    // Find matches and creates by the integer flag, so the cast fits the object's real type.
    return std::static_pointer_cast<ULookup>(Find(name, false, size_tag, entry_count));
}

std::shared_ptr<ULookup_Integer> LookupTableRegistry::FindOrCreateInteger(const CString& name, int size_tag,
                                                                          int entry_count)
{
    return std::static_pointer_cast<ULookup_Integer>(Find(name, true, size_tag, entry_count));
}
