#include "document/Notifier.h"

#include <algorithm>

namespace {

template <class T>
bool EraseFirst(std::vector<T*>& list, T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

Notifier::~Notifier()
{
    NotifyUntilEmpty(NOTIFY_GONE);
}

void Notifier::AddListener(Notifiable* listener)
{
    if (!listener) return;
    listeners_.push_back(listener);
    listener->notifiers_.push_back(this);
}

void Notifier::RemoveListener(Notifiable* listener)
{
    if (EraseFirst(listeners_, listener)) EraseFirst(listener->notifiers_, static_cast<Notifier*>(this));
}

void Notifier::Notify(int code, void* data)
{
    // By index: a listener that detaches during its call must not leave the
    // walk with a dangling iterator.
    for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->OnNotify(this, code, data);
}

void Notifier::NotifySafe(int code, void* data)
{
    const std::vector<Notifiable*> snapshot = listeners_;
    for (Notifiable* listener : snapshot) {
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
            listener->OnNotify(this, code, data);
    }
}

void Notifier::NotifyUntilEmpty(int code)
{
    while (!listeners_.empty()) {
        const std::size_t before = listeners_.size();
        Notifiable* last = listeners_.back();
        last->OnNotify(this, code, nullptr);
        // The entry that was called did not detach: remove it here.
        if (listeners_.size() >= before && !listeners_.empty()) {
            Notifiable* stale = listeners_.back();
            listeners_.pop_back();
            EraseFirst(stale->notifiers_, static_cast<Notifier*>(this));
        }
    }
}

Notifiable::~Notifiable()
{
    while (!notifiers_.empty()) {
        const std::size_t before = notifiers_.size();
        notifiers_.back()->RemoveListener(this);
        // Both lists are kept in step; should they ever disagree, the entry
        // is dropped so that destruction still ends.
        if (notifiers_.size() >= before) notifiers_.pop_back();
    }
}
