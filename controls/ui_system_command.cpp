/*
 * A control module that turns the release of its trigger into one request to the desktop. Edits of
 * its variables arrive in OnFeatureEdited, and only the trigger's leads to RunCommand, which reads
 * the verb and the file name at that moment; changing those two alone starts nothing. Both
 * constructors must install the verb list, because RunCommand turns the enum value back into text
 * through it.
 */
#include "controls/ui_system_command.h"

#include <new>

#include "document/CVarnolaDocBase.h"
#include "document/DocumentApp.h"
#include "document/EnumList.h"
#include "document/Plug_decorator_sdk2.h"
#include "platform/mfc/CArchive.h"
#include "platform/win/MessageBox.h"
#include "platform/wnd/ModalServices.h"

IMPLEMENT_SERIAL(ui_system_command, CUG, 1)

ui_system_command::ui_system_command()
{
    command_.GetMetaData().SetEnumList(kVerbList);
}

ui_system_command::ui_system_command(Module_Info* type) : CUG(type)
{
    command_.GetMetaData().SetEnumList(kVerbList);
}

CUG* ui_system_command::CreateInstance(Module_Info* type)
{
    return new (std::nothrow) ui_system_command(type);
}

void ui_system_command::BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator)
{
    switch (pin_id) {
    case PN_TRIGGER:
        decorator->SetGuiVariable(&trigger_);
        break;
    case PN_COMMAND:
        decorator->SetGuiVariable(&command_);
        break;
    case PN_FILENAME:
        decorator->SetGuiVariable(&file_name_);
        break;
    default:
        break;
    }
}

void ui_system_command::OnFeatureEdited(generic_feature* feature)
{
    if (feature != &trigger_) {
        CUG::OnFeatureEdited(feature);
        return;
    }
    // A momentary trigger acts on release.
    if (!trigger_.GetValue()) RunCommand();
}

void ui_system_command::RunCommand()
{
    CString file = file_name_.GetValue();
    // Without a document or its application the name goes out as typed.
    if (CVarnolaDocBase* document = GetDocument(); document && document->GetApp())
        file = document->GetApp()->ResolveFilename(file, CString());
    vn::wnd::SystemCommandRequest request;
    // Value 0 gives the empty verb, value 5 gives "print".
    request.verb = EnumValueToText(command_.GetMetaData().GetEnumList(), command_.GetValue()).str();
    request.target = file.str();
    const vn::wnd::SystemCommandResult result = vn::wnd::ModalServicesFor(nullptr).RunSystemCommand(request);
    // The flag is never cleared, and it is set before the box opens, so a trigger that arrives
    // meanwhile cannot open a second one.
    if (!result.refused || refusal_reported_) return;
    refusal_reported_ = true;
    vn::win::ShowMessageBox(result.error, u"System Command", vn::win::MB_OK | vn::win::MB_ICONINFORMATION);
}
