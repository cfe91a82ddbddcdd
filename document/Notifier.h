#pragma once
// Synchronous observers. A Notifier keeps an ordered list of Notifiable
// listeners (not owned) and each listener keeps the list of notifiers it
// listens to (not owned), so either side may be destroyed first. The same
// listener may be attached more than once; each entry is notified and must
// be removed on its own. GUI thread only; nested notifications are allowed.

#include <vector>

#include "document/NotificationCodes.h"

class Notifiable;

class Notifier {
public:
    Notifier() = default;
    // Listeners belong to one object: a copy starts without any, and
    // assigning leaves the target's own listeners in place.
    Notifier(const Notifier&) {}
    Notifier& operator=(const Notifier&) { return *this; }
    // Sends NOTIFY_GONE to every remaining entry, last first (NotifyUntilEmpty).
    virtual ~Notifier();

    // Appends the listener here and this notifier to the listener. A null
    // listener is ignored.
    void AddListener(Notifiable* listener);
    // Removes the first entry of the listener; only when there was one, the
    // first entry of this notifier is removed from the listener's list too.
    void RemoveListener(Notifiable* listener);

    // OnNotify(this, code, data) on each entry, first to last, over the live
    // list: an entry removed during the pass may shift a later one past the
    // walk. Senders whose listeners detach or attach use NotifySafe.
    void Notify(int code, void* data);
    // Walks a copy of the list and calls each listener that is still
    // attached when its turn comes; listeners added during the pass are not
    // called.
    void NotifySafe(int code, void* data);
    // While entries remain, OnNotify(this, code, null) on the last one; an
    // entry that did not detach itself is removed after its call, so the
    // loop always ends.
    void NotifyUntilEmpty(int code);

    const std::vector<Notifiable*>& GetListeners() const { return listeners_; }

private:
    friend class Notifiable;
    std::vector<Notifiable*> listeners_;
};

class Notifiable {
public:
    Notifiable() = default;
    Notifiable(const Notifiable&) {}
    Notifiable& operator=(const Notifiable&) { return *this; }
    // Detaches from every notifier it still listens to, last first.
    virtual ~Notifiable();

    // sender may be null for codes sent directly (NOTIFY_SCROLLED).
    virtual void OnNotify(Notifier* sender, int code, void* data) = 0;

    const std::vector<Notifier*>& GetNotifiers() const { return notifiers_; }

private:
    friend class Notifier;
    std::vector<Notifier*> notifiers_;
};
