/*
 * Damages a valid archive in thousands of random ways and checks that reading it either works or
 * raises a CArchiveException. GraphFixture builds the bytes and ReadGraph consumes them in the
 * same order, so the two must be changed together. A second test runs the same reads on four
 * threads against one registry while another thread alters it. Objects from complete and broken
 * reads alike are freed through the live set, as a damaged graph has no dependable owner.
 */
#include "TestClasses.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CObList.h"
#include "testkit/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using vn::testkit::ArchiveBytes;
using vn::testkit::LengthForm;
using vn::testkit::LoadArchive;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A graph with every tag kind, strings and a list.
Bytes GraphFixture()
{
    ArchiveBytes b;
    b.Wide(u"name").Narrow("narrow", LengthForm::Word).Count(3);
    b.NewClass("TNode", 1).Int(1).NullObject().ObjectRef(2);        // 1 class, 2 node
    // The derived object is the other link of node 3, so its data sits inside that node's data.
    // Its links go to node 3, by a big tag, and to itself.
    b.ClassRef(1).Int(2).ObjectRef(2).NewClass("TDerivedNode", 1);  // 3 node, 4 class, 5 derived
    b.Int(3).ObjectRef(3, true).ObjectRef(5).Short(7);              // derived's data
    // Schema 9 differs from the class's own 3 and still loads, because TVersioned is versionable.
    b.Count(2).ObjectRef(5).NewClass("TVersioned", 9);              // list: 5, new 6 class, 7 object
    return b.bytes();
}

// Reads the fixture's shape; anything may be wrong in the data.
void ReadGraph(CArchive& ar)
{
    ar.ReadCString();
    ar.ReadCString();
    ar.ReadCount();
    ar.ReadObject(RUNTIME_CLASS(TNode));
    ar.ReadObject(nullptr);
    CObList list;
    list.Serialize(ar);
}

TEST(ArchiveMutation, MutatedInputsRaiseArchiveErrorsOnly)
{
    const Bytes original = GraphFixture();
    {
        // The untouched fixture must load to its last byte first; otherwise the refusals counted
        // below would prove nothing about the damage.
        LoadArchive load(original, &TestRegistry());
        ASSERT_NO_THROW(ReadGraph(load.ar()));
        EXPECT_EQ(load.Remaining(), 0u);
        DeleteLiveTestObjects();
    }
    // A fixed seed makes a reported round number reproducible.
    std::mt19937 random(20261221);
    int refused = 0;
    for (int round = 0; round < 4000; ++round) {
        Bytes data = original;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % data.size();
            switch (random() % 4) {
            case 0:
                data[at] = static_cast<std::uint8_t>(random());
                break;
            case 1:
                data[at] = 0xFF;
                break;
            case 2:
                data[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                break;
            default:
                // Cuts the data at the chosen offset, which may be 0. The check after the switch
                // then puts one byte back, since the next edit computes random() % data.size() and
                // would divide by zero.
                data.resize(at);
                break;
            }
            if (data.empty()) data.push_back(0);
        }
        LoadArchive load(data, &TestRegistry());
        try {
            ReadGraph(load.ar());
        } catch (const CArchiveException& e) {
            // The cause must lie within the range of known causes, so a wild value fails even
            // though the exception type is right.
            EXPECT_GE(e.m_cause, CArchiveException::genericException);
            EXPECT_LE(e.m_cause, CArchiveException::badSchema);
            ++refused;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "round " << round << ": " << e.what();
        }
        // Done after failed rounds too, so objects do not pile up over 4000 rounds.
        DeleteLiveTestObjects();
    }
    // Some edits only change a value, such as a node's int, and still load, so the bound asks for
    // just over a quarter of the rounds.
    EXPECT_GT(refused, 1000);  // most damage is found, none crashes
}

// Loads run on several threads at once against one registry while another
// thread registers and removes an unrelated class.
TEST(ArchiveThreads, ConcurrentLoadsShareOneRegistry)
{
    CClassRegistry registry;
    for (const CRuntimeClass* c : {RUNTIME_CLASS(TNode), RUNTIME_CLASS(TDerivedNode), RUNTIME_CLASS(TVersioned)})
        registry.Register(c);
    const Bytes data = GraphFixture();
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::thread registrar([&] {
        while (!stop.load()) {
            registry.Register(RUNTIME_CLASS(TOther));
            registry.Unregister(RUNTIME_CLASS(TOther));
        }
    });
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            // Objects are left alive here: DeleteLiveTestObjects empties the set shared by the
            // threads and would free nodes another reader is still linking.
            for (int k = 0; k < 200; ++k) {
                LoadArchive load(data, &registry);
                try {
                    ReadGraph(load.ar());
                } catch (...) {
                    // Nothing may escape a thread function, as that would end the process;
                    // failures are counted and checked after the join.
                    ++failures;
                }
            }
        });
    }
    // The readers finish before stop is set, so the registry keeps changing for as long as loads
    // are running.
    for (auto& r : readers) r.join();
    stop = true;
    registrar.join();
    EXPECT_EQ(failures.load(), 0);
    DeleteLiveTestObjects();
}

}  // namespace
