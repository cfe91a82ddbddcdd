// Random graphs: any acyclic wiring sorts every module above what it feeds
// (adders included), and one wire back along a path always reports feedback.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "engine/VnException.h"
#include "testkit/EngineHarness.h"
#include "testkit/TestModules.h"

namespace {

using P = ug_test_probe;
using Wire = std::pair<int, int>;

// Wires go from a lower to a higher module index only: acyclic by making.
std::vector<Wire> RandomDag(std::mt19937& random, int modules)
{
    std::vector<Wire> wires;
    for (int to = 1; to < modules; ++to) {
        const int inputs = static_cast<int>(random() % 4);  // 0..3: fan-in makes adders
        for (int k = 0; k < inputs; ++k) {
            // Taking the remainder by `to` keeps `from` in 0..to-1. Module 1 can draw only module
            // 0, perhaps three times over, so repeated wires occur too.
            const int from = static_cast<int>(random() % static_cast<unsigned>(to));
            wires.push_back({from, to});
        }
    }
    return wires;
}

// Adds the modules in index order, so a wire's numbers index the returned vector directly. Adders
// that Connect inserts are not in it; they are found only through the voice's module list.
std::vector<P*> Build(EngineHarness& h, int modules, const std::vector<Wire>& wires)
{
    std::vector<P*> m;
    for (int i = 0; i < modules; ++i) m.push_back(h.Add(new P()));
    for (auto [from, to] : wires)
        h.Connect(m[static_cast<size_t>(from)], P::PN_OUT, m[static_cast<size_t>(to)], P::PN_IN);
    return m;
}

TEST(GraphRandom, AcyclicGraphsSortUpstreamAboveDownstream)
{
    // A fixed seed, with plain remainders instead of a standard distribution, gives the same
    // graphs with any standard library, so a reported round number can be replayed.
    std::mt19937 random(20261221);
    for (int round = 0; round < 200; ++round) {
        const int modules = 2 + static_cast<int>(random() % 30);
        const std::vector<Wire> wires = RandomDag(random, modules);
        EngineHarness h;
        Build(h, modules, wires);
        ASSERT_NO_THROW(h.Top().SortModules()) << round;
        for (ug_base* m : h.Top().GetVoice(0)->modules) {
            ASSERT_GE(m->sort_order, 0) << round;
            for (UPlug* p : m->plugs) {
                if (!p->IsOutput()) continue;
                // Strictly greater: equal orders would leave source and destination without a
                // defined sequence.
                for (Connector* c : p->connectors)
                    ASSERT_GT(m->sort_order, c->to->owner->sort_order) << round << " " << m->GetClassName();
            }
        }
    }
}

TEST(GraphRandom, AWireBackAlongAPathIsFeedback)
{
    std::mt19937 random(777);
    int tried = 0;
    for (int round = 0; round < 200; ++round) {
        const int modules = 2 + static_cast<int>(random() % 30);
        std::vector<Wire> wires = RandomDag(random, modules);
        // Without a wire there is nothing to reverse; two modules draw none one time in four.
        if (wires.empty()) continue;
        const Wire forward = wires[random() % wires.size()];
        // Wire 2 to 5, say, gains 5 to 2, which closes a loop whatever the other wires are.
        wires.push_back({forward.second, forward.first});
        ++tried;
        EngineHarness h;
        Build(h, modules, wires);
        try {
            h.Top().SortModules();
            ADD_FAILURE() << "no feedback reported, round " << round;
        } catch (const VnException& e) {
            EXPECT_EQ(e.GetKind(), VnException::FEEDBACK) << round;
            EXPECT_NE(e.GetFirstModule(), nullptr) << round;
            EXPECT_NE(e.GetSecondModule(), nullptr) << round;
        }
    }
    // Guards against passing because too many rounds were skipped.
    EXPECT_GT(tried, 150);
}

}  // namespace
