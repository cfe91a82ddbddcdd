/*
 * Steps a single handle through the plug-in's own indexes and then the host handles.
 */
#include "document/VstParameterIterator.h"

#include "document/Ctl_VST_Plugin.h"
#include "document/VstHostParameter.h"

int32_t VstParameterIterator::First()
{
    current_ = -1;
    return Next();
}

int32_t VstParameterIterator::Next()
{
    ++current_;
    // With 3 plug-in parameters the handles run 0, 1, 2, 10000 to 10004, then -1; with none, First
    // lands on 10000.
    if (current_ == owner_->HostedParameterCount()) current_ = VstHostParameter::kProgram;
    if (current_ == VstHostParameter::kEnd) current_ = -1;
    return 0;
}

int32_t VstParameterIterator::IsDone(bool& done)
{
    done = current_ == -1;
    return 0;
}

int32_t VstParameterIterator::Current(IGuiHostParameter*& parameter)
{
    return owner_->GetParameter(current_, parameter);
}

int32_t VstParameterIterator::Release()
{
    delete this;
    return 0;
}
