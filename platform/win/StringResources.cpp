/*
 * Keeps one process-wide map from id to text behind a mutex, which registering and finding both
 * hold while they use the map. The first text given for an id stays, and a lookup hands out a
 * copy, so no caller keeps a reference into the map.
 */
#include "platform/win/StringResources.h"

#include <map>
#include <mutex>

namespace vn::win {
namespace {

struct Table {
    std::mutex mutex;
    std::map<std::uint32_t, std::u16string> entries;
};

// Built on first use, so registrars in any translation unit may run first.
Table& TheTable()
{
    static Table table;
    return table;
}

}  // namespace

bool RegisterStringResource(std::uint32_t id, std::u16string_view text)
{
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    // emplace leaves an existing entry alone; its flag tells whether this call added one.
    return table.entries.emplace(id, std::u16string(text)).second;
}

std::optional<std::u16string> FindStringResource(std::uint32_t id)
{
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto it = table.entries.find(id);
    if (it == table.entries.end()) return std::nullopt;
    return it->second;
}

StringResourceRegistrar::StringResourceRegistrar(std::initializer_list<StringResource> entries)
{
    // The result is dropped, so a duplicate id in the list is skipped without a sign.
    for (const StringResource& entry : entries) RegisterStringResource(entry.id, entry.text);
}

}  // namespace vn::win
