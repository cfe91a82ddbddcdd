/*
 * Links a watcher to its parameter: the helper receives notices and calls the watcher's virtual
 * methods.
 */
#include "document/ParamWatcher.h"

#include "parameters/generic_parameter.h"

void ParamWatcherHelper::OnNotify(Notifier* sender, int code, void* /*data*/)
{
    switch (code) {
    case NOTIFY_GONE:
        // Both sides are compared as Notifier pointers, the type the sender arrives as.
        if (sender && sender == static_cast<Notifier*>(watcher_->GetParameter())) watcher_->SetParameter(nullptr);
        if (sender) sender->RemoveListener(this);
        break;
    case NOTIFY_VALUE:
        watcher_->OnParameterValue();
        break;
    case NOTIFY_PARAMETER_CHANGED:
        watcher_->OnParameterChange();
        break;
    default:
        break;
    }
}

ParamWatcher::~ParamWatcher()
{
    // Must happen while helper_ still exists, because the parameter holds its address.
    if (parameter_) parameter_->RemoveListener(&helper_);
}

void ParamWatcher::SetParameter(generic_parameter* parameter)
{
    // Set before OnParameterValue, which may call GetParameter.
    parameter_ = parameter;
    if (parameter_) {
        parameter_->AddListener(&helper_);
        OnParameterValue();
    }
}
