// A stored tree, damaged by changed, inserted and removed bytes and by
// truncation, either loads or fails with an archive error: nothing else is
// thrown, nothing crashes or leaks (run under the address sanitizer).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "parameters/CPatchManager.h"
#include "platform/mfc/CException.h"
#include "registry/IPlug.h"
#include "testkit/ProjectBuilder.h"

using namespace vn::testkit;

namespace {

// The types have to be registered before modules can be added by name. The tree is small but
// varied: nested containers, a changed default, a wire between modules, wires on both sides of a
// container boundary and a renamed program, so that damage can hit many kinds of record.
std::vector<uint8_t> StoredTree()
{
    RegisterTestModuleTypes();
    ProjectBuilder b;
    CContainer* synth = b.AddContainer(b.Root(), u"Synth");
    CUG* osc = b.AddModule(synth, u"Test Osc", u"Osc");
    CUG* mixer = b.AddModule(synth, u"Test Mixer", u"Mix");
    CContainer* voice = b.AddContainer(synth, u"Voice");
    CUG* sink = b.AddModule(voice, u"Test Enum In", u"Sink");
    b.AddModule(voice, u"Test Gui Float Out", u"Knob");
    PinNamed(osc, u"Level")->SetDefault(u"7.5");
    b.Connect(synth, PinNamed(osc, u"Out"), PinNamed(mixer, u"Spare"));
    b.Connect(synth, PinNamed(osc, u"Choice Out"), voice->FindLastSparePlug());
    b.Connect(voice, PinNamed(sink, u"Choice"), voice->EnsureIOModule()->FindLastSparePlug());
    b.Root()->GetOwnPatchManager()->SetProgramName(1, u"Bright");
    return b.Store();
}

enum class Outcome { Loaded, ArchiveError, OtherException };

// The loaded project is dropped at once, so each successful load also tests the teardown of a
// possibly odd tree. The archive handler stands first to keep that expected failure apart from the
// rest; what is filled only for the other exceptions.
Outcome TryLoad(const std::vector<uint8_t>& bytes, std::string& what)
{
    try {
        LoadProject(bytes);
        return Outcome::Loaded;
    } catch (CArchiveException&) {
        return Outcome::ArchiveError;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown exception";
    }
    return Outcome::OtherException;
}

TEST(ProjectMutation, EveryTruncationIsAnArchiveError)
{
    const std::vector<uint8_t> full = StoredTree();
    std::string what;
    // The whole file must load first, or the failures below would prove nothing about truncation.
    ASSERT_EQ(TryLoad(full, what), Outcome::Loaded);
    // Runs from an empty file to one lacking only its last byte.
    for (size_t size = 0; size < full.size(); ++size) {
        const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        ASSERT_EQ(TryLoad(cut, what), Outcome::ArchiveError) << size << " " << what;
    }
}

TEST(ProjectMutation, ChangedInsertedAndRemovedBytesFailOnlyWithArchiveErrors)
{
    const std::vector<uint8_t> full = StoredTree();
    std::mt19937 random(20261221);
    int loaded = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = full;
        // One to four edits; removals could empty the file, and the modulo needs a size above
        // zero.
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0 && !bytes.empty(); --edits) {
            const auto at = static_cast<std::ptrdiff_t>(random() % bytes.size());
            switch (random() % 4) {
            case 0:
                bytes[static_cast<size_t>(at)] = static_cast<uint8_t>(random());
                break;
            case 1:
                // Flips a single bit, so the byte is sure to change, whereas the random value
                // above may equal the old one.
                bytes[static_cast<size_t>(at)] ^= static_cast<uint8_t>(1u << (random() % 8));
                break;
            case 2:
                bytes.insert(bytes.begin() + at, static_cast<uint8_t>(random()));
                break;
            default:
                bytes.erase(bytes.begin() + at);
                break;
            }
        }
        std::string what;
        const Outcome o = TryLoad(bytes, what);
        // Either other outcome is fine in a single round, since a changed byte may still form a
        // valid value.
        ASSERT_NE(o, Outcome::OtherException) << round << ": " << what;
        (o == Outcome::Loaded ? loaded : refused) += 1;
    }
    // Both outcomes must occur, or the run would have exercised only one of the two paths.
    EXPECT_GT(refused, 0);
    EXPECT_GT(loaded, 0);
}

}  // namespace
