/*
 * Exercises the two-sided link between Notifier and Notifiable, where each side lists the other
 * and either may be destroyed first. A Recorder writes its calls into a log that outlives it, and
 * the tests compare that log to see who was called, how often and in which order. The harder cases
 * change the listener list during a notification, through the Recorder's action or its detaching
 * on NOTIFY_GONE. Plain Notify, NotifySafe and NotifyUntilEmpty each treat such changes
 * differently.
 */
#include "document/Notifier.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records every call as "<name>:<code>" into a shared log.
struct Recorder : Notifiable {
    Recorder(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    void OnNotify(Notifier* sender, int code, void*) override
    {
        // Logged before anything else, so a call is recorded even if it goes on to detach this
        // listener.
        log.push_back(name + ":" + std::to_string(code));
        if (code == NOTIFY_GONE && detachOnGone) sender->RemoveListener(this);
        if (action) action(sender);
    }
    std::string name;
    std::vector<std::string>& log;
    // When false, the recorder stays attached on NOTIFY_GONE, and the notifier has to drop the
    // entry itself.
    bool detachOnGone = true;
    // Runs last in a call and may change the sender's list. Left empty, it does nothing.
    std::function<void(Notifier*)> action;
};

using Log = std::vector<std::string>;

TEST(Notifier, ListenerAddedTwiceIsCalledTwiceAndNeedsTwoRemovals)
{
    Log log;
    Notifier n;
    Recorder a("a", log);
    n.AddListener(&a);
    n.AddListener(&a);
    n.Notify(NOTIFY_REDRAW, nullptr);
    EXPECT_EQ(log, (Log{"a:28", "a:28"}));
    // One removal takes one entry from each side, leaving both lists with one, so the two stay in
    // step.
    n.RemoveListener(&a);
    EXPECT_EQ(n.GetListeners().size(), 1u);
    EXPECT_EQ(a.GetNotifiers().size(), 1u);
    n.RemoveListener(&a);
    n.RemoveListener(&a);  // not attached: nothing
    EXPECT_TRUE(n.GetListeners().empty());
    EXPECT_TRUE(a.GetNotifiers().empty());
    n.AddListener(nullptr);
    EXPECT_TRUE(n.GetListeners().empty());
}

TEST(Notifier, DestroyedNotifierSendsGoneOncePerEntryLastFirst)
{
    Log log;
    Recorder a("a", log), b("b", log), stubborn("s", log);
    stubborn.detachOnGone = false;  // the notifier removes it itself
    {
        // The list is a, b, s, a. The last a is called and drops the first entry, leaving b, s, a;
        // a is called again, leaving b, s. Then s is called and removed by the notifier, and b
        // comes last.
        Notifier n;
        n.AddListener(&a);
        n.AddListener(&b);
        n.AddListener(&stubborn);
        n.AddListener(&a);
    }
    // a's detaching removes its first entry, so its second one is last again.
    EXPECT_EQ(log, (Log{"a:8", "a:8", "s:8", "b:8"}));
    EXPECT_TRUE(a.GetNotifiers().empty());
    EXPECT_TRUE(b.GetNotifiers().empty());
    EXPECT_TRUE(stubborn.GetNotifiers().empty());
}

TEST(Notifier, DestroyedListenerLeavesNoNotifierPointingAtIt)
{
    Log log;
    // These outlive the listener. n2 holds it twice, so its destructor has to remove both entries
    // and not just one per notifier.
    Notifier n1, n2, n3;
    {
        Recorder a("a", log);
        n1.AddListener(&a);
        n2.AddListener(&a);
        n2.AddListener(&a);
        n3.AddListener(&a);
    }
    EXPECT_TRUE(n1.GetListeners().empty());
    EXPECT_TRUE(n2.GetListeners().empty());
    EXPECT_TRUE(n3.GetListeners().empty());
    // If an entry had been left behind, this would call a destroyed object.
    n2.Notify(NOTIFY_VALUE, nullptr);
    EXPECT_TRUE(log.empty());
}

TEST(Notifier, EitherSideMayDieFirstOnTheHeap)
{
    Log log;
    // The log is shared by both passes. The first adds b:8 and a:8, from the back of the list; the
    // second adds nothing, because the listeners are gone before the notifier.
    for (bool notifierFirst : {true, false}) {
        auto n = std::make_unique<Notifier>();
        auto a = std::make_unique<Recorder>("a", log);
        auto b = std::make_unique<Recorder>("b", log);
        n->AddListener(a.get());
        n->AddListener(b.get());
        if (notifierFirst) {
            n.reset();
            EXPECT_TRUE(a->GetNotifiers().empty());
            a.reset();
            b.reset();
        } else {
            a.reset();
            b.reset();
            EXPECT_TRUE(n->GetListeners().empty());
            n->Notify(NOTIFY_VALUE, nullptr);
            n.reset();
        }
    }
    EXPECT_EQ(log, (Log{"b:8", "a:8"}));
}

TEST(Notifier, NotifySafeSkipsRemovedAndIgnoresAddedListeners)
{
    Log log;
    Notifier n;
    Recorder a("a", log), b("b", log), c("c", log), late("late", log);
    // While a is being called, b is still waiting for its turn and late is not yet in the list. In
    // this round b must no longer be called, and late must not be called yet.
    a.action = [&](Notifier* sender) {
        sender->RemoveListener(&b);
        sender->AddListener(&late);
    };
    n.AddListener(&a);
    n.AddListener(&b);
    n.AddListener(&c);
    n.NotifySafe(NOTIFY_CHILD_CHANGED, nullptr);
    EXPECT_EQ(log, (Log{"a:7", "c:7"}));
    log.clear();
    // Without clearing the action, a second round would add late to the list again.
    a.action = nullptr;
    n.NotifySafe(NOTIFY_CHILD_CHANGED, nullptr);
    EXPECT_EQ(log, (Log{"a:7", "c:7", "late:7"}));
}

TEST(Notifier, ListenerDetachingDuringPlainNotifyIsSafe)
{
    Log log;
    Notifier n;
    Recorder a("a", log), b("b", log);
    a.action = [&](Notifier* sender) { sender->RemoveListener(&a); };
    n.AddListener(&a);
    n.AddListener(&b);
    n.Notify(NOTIFY_TEXT, nullptr);
    // b moved into a's place during the walk and is passed over this time.
    EXPECT_EQ(log, (Log{"a:10"}));
    n.Notify(NOTIFY_TEXT, nullptr);
    EXPECT_EQ(log, (Log{"a:10", "b:10"}));
}

TEST(Notifier, NotifyUntilEmptyEndsWithListenersThatNeverDetach)
{
    Log log;
    Notifier n;
    Recorder a("a", log), b("b", log);
    // Neither listener reacts to the code by leaving, so the loop ends only because each entry is
    // removed after its call.
    a.detachOnGone = b.detachOnGone = false;
    n.AddListener(&a);
    n.AddListener(&b);
    n.NotifyUntilEmpty(NOTIFY_GONE);
    EXPECT_EQ(log, (Log{"b:8", "a:8"}));
    EXPECT_TRUE(n.GetListeners().empty());
    EXPECT_TRUE(a.GetNotifiers().empty());
}

TEST(Notifier, CopiesStartWithoutListeners)
{
    Log log;
    Notifier n;
    Recorder a("a", log);
    n.AddListener(&a);
    Notifier copy(n);
    EXPECT_TRUE(copy.GetListeners().empty());
    // Assignment must not take over the list either. The copy would then hold a listener that does
    // not know about it and could not detach when destroyed.
    copy = n;
    EXPECT_TRUE(copy.GetListeners().empty());
    EXPECT_EQ(a.GetNotifiers().size(), 1u);
}

}  // namespace
