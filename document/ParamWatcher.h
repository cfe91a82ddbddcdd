#pragma once
// A mixin for panel objects that show one parameter: it listens to the
// parameter through an embedded helper and turns its notifications into
// OnParameterValue / OnParameterChange calls. When the parameter goes away
// the watcher forgets it. GUI thread only.

#include "document/Notifier.h"

class generic_parameter;
class ParamWatcher;

// The listener inside a ParamWatcher.
class ParamWatcherHelper : public Notifiable {
public:
    explicit ParamWatcherHelper(ParamWatcher* watcher) : watcher_(watcher) {}
    // NOTIFY_GONE: forget the parameter (when it is the watched one) and
    // detach from the sender; NOTIFY_VALUE -> OnParameterValue;
    // NOTIFY_PARAMETER_CHANGED -> OnParameterChange; others are ignored.
    void OnNotify(Notifier* sender, int code, void* data) override;

private:
    ParamWatcher* watcher_;  // the owner
};

class ParamWatcher {
public:
    ParamWatcher() : helper_(this) {}
    ParamWatcher(const ParamWatcher&) = delete;
    ParamWatcher& operator=(const ParamWatcher&) = delete;
    // Detaches from the watched parameter; the helper then detaches from
    // anything else it still listens to.
    virtual ~ParamWatcher();

    // The watched parameter's value changed: re-read and show it.
    virtual void OnParameterValue() = 0;
    // Another property of the parameter changed.
    virtual void OnParameterChange() {}
    // Stores the parameter (null: none); a parameter gets the helper as a
    // listener and OnParameterValue is called at once.
    virtual void SetParameter(generic_parameter* parameter);

    generic_parameter* GetParameter() const { return parameter_; }

private:
    generic_parameter* parameter_ = nullptr;  // not owned
    ParamWatcherHelper helper_;
};
