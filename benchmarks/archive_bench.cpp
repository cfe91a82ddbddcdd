// Project-loading speed of the archive: many small objects with texts and
// references, read from memory as the plug-in reads its embedded project.

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CObList.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// Builds an archive in memory once and then times reading it back. MakeProject stores a list of
// linked items, and BM_ArchiveLoadObjects loads those bytes again in each iteration through a new
// file, archive and list, with the class registry set before the list is read. Two smaller
// benchmarks time string reads and the formatting of a number.
class ArchiveBenchItem : public CObject {
    DECLARE_SERIAL(ArchiveBenchItem)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << id << gain << name << link;
        } else {
            // Fields carry no tags, so they must be read in the order they were stored, with the
            // link last.
            ar >> id >> gain >> name;
            link = ar.ReadObject(RUNTIME_CLASS(ArchiveBenchItem));
        }
    }
    int id = 0;
    float gain = 0.0f;
    CString name;
    CObject* link = nullptr;
};

IMPLEMENT_SERIAL(ArchiveBenchItem, CObject, 1)

namespace {

std::vector<std::uint8_t> MakeProject(int count)
{
    // The vector owns the items while the list only points to them, so it must live until the list
    // is stored.
    std::vector<std::unique_ptr<ArchiveBenchItem>> items(static_cast<std::size_t>(count));
    CObList list;
    for (int k = 0; k < count; ++k) {
        items[static_cast<std::size_t>(k)] = std::make_unique<ArchiveBenchItem>();
        ArchiveBenchItem& item = *items[static_cast<std::size_t>(k)];
        item.id = k;
        item.gain = 0.5f;
        item.name.Format(u"Module %d", k);
        // Item 5 links to item 4, which the list has already stored by then. Item 0 keeps a null
        // link.
        if (k > 0) item.link = items[static_cast<std::size_t>(k - 1)].get();
        list.AddTail(&item);
    }
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        list.Serialize(ar);
        // Closing flushes what the archive still buffers, which must happen before GetBytes.
        ar.Close();
    }
    return file.GetBytes();
}

void BM_ArchiveLoadObjects(benchmark::State& state)
{
    CClassRegistry registry;
    registry.Register(RUNTIME_CLASS(ArchiveBenchItem));
    std::vector<std::uint8_t> bytes = MakeProject(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CMemFile file(bytes.data(), static_cast<unsigned>(bytes.size()));
        CArchive ar(&file, CArchive::load, 4096);
        ar.SetClassRegistry(&registry);
        // Loading creates new objects, deleted one by one below, so their release is timed too.
        CObList list;
        list.Serialize(ar);
        benchmark::DoNotOptimize(list.GetCount());
        while (!list.IsEmpty()) delete list.RemoveHead();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArchiveLoadObjects)->Arg(1000)->Arg(20000);

void BM_ArchiveReadStrings(benchmark::State& state)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        for (int k = 0; k < 1000; ++k) ar << CString(u"a moderately long module or pin name");
        ar.Close();
    }
    std::vector<std::uint8_t> bytes = file.GetBytes();
    for (auto _ : state) {
        CMemFile in(bytes.data(), static_cast<unsigned>(bytes.size()));
        CArchive ar(&in, CArchive::load);
        for (int k = 0; k < 1000; ++k) benchmark::DoNotOptimize(ar.ReadCString());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ArchiveReadStrings);

void BM_FormatFloat(benchmark::State& state)
{
    CString s;
    double v = 0.0;
    for (auto _ : state) {
        s.Format(u"%.2f dB", v);
        // The value moves on so that the texts differ: 0.00 dB, 0.37 dB, 0.74 dB.
        v += 0.37;
        benchmark::DoNotOptimize(s.GetString());
    }
}
BENCHMARK(BM_FormatFloat);

}  // namespace
