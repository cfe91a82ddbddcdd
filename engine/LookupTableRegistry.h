#pragma once
#include <memory>
#include <vector>

#include "engine/LookupTable.h"
#include "platform/text/CString.h"

// The lookup tables of one plug-in instance, shared by name between its
// modules. A caller that gets a table that is not initialised fills it
// (SetSize, values) and sets initialised.
//
// Each request carries a size tag (for example the sample rate) and may name
// the entry count it needs. A request whose tag or count differs from the
// table's must not pull the values away from modules still reading it: when
// nobody else holds the table it is handed out again marked not initialised;
// otherwise the request gets a fresh table under the name and the old one
// lives on with its holders. Float and integer tables of one name are
// different tables.
//
// GUI thread, while the engine is built.
class LookupTableRegistry {
public:
    // entry_count < 0: any count.
    std::shared_ptr<ULookup> FindOrCreate(const CString& name, int size_tag, int entry_count = -1);
    std::shared_ptr<ULookup_Integer> FindOrCreateInteger(const CString& name, int size_tag, int entry_count = -1);

    int TableCount() const noexcept { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        CString name;
        bool integer;
        int size_tag;
        std::shared_ptr<LookupTable> table;
    };
    std::shared_ptr<LookupTable> Find(const CString& name, bool integer, int size_tag, int entry_count);

    std::vector<Entry> entries_;
};
