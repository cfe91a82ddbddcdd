/*
 * Opens the application's file dialog when the trigger pin falls from true to false and writes the
 * chosen name back to the file name pin. The constructor ties each pin to its index, and only the
 * trigger has a delegate, so OnTrigger is where all the work starts. The other pins are simply
 * read at that moment.
 */
#include "controls/ui_file_dialog.h"

#include <array>
#include <cstdint>
#include <new>

#include "document/CVarnolaDocBase.h"
#include "document/DocumentApp.h"
#include "engine/PinDescription.h"
#include "gui/VisualFlags.h"
#include "registry/ModuleTypeFlags.h"

namespace {

// 0x80 carries no behaviour; the object sets them with the others.
constexpr std::uint32_t kFileDialogFlags =
    VOF_FOCUSABLE | VOF_TOOLTIP | VOF_FILL_Y | VOF_OWNED | 0x80u | VOF_SIZABLE_Y | VOF_FILL_X | VOF_SIZABLE_X;
static_assert(kFileDialogFlags == 0x149B2u);
constexpr std::int32_t kFileDialogModuleFlags = 0x2180;

// GetPinInfo indexes this table directly, so the rows must stay in the order of the Pin
// enumeration.
constexpr std::array<PinDescription, ui_file_dialog::PN_COUNT> kPins{{
    {.name = u"File Name", .direction = DR_IN, .datatype = DT_STRING},
    {.name = u"File Extension", .direction = DR_IN, .datatype = DT_STRING},
    {.name = u"Trigger", .direction = DR_OUT, .datatype = DT_BOOL},
    {.name = u"Save Mode", .direction = DR_IN, .datatype = DT_BOOL},
}};

}  // namespace

ui_file_dialog::ui_file_dialog()
{
    SetFlag(kFileDialogFlags, true);
    trigger_.Register(this, PN_TRIGGER, new GuiPinUpdateDelegate_A<ui_file_dialog>(this, &ui_file_dialog::OnTrigger));
    file_name_.Register(this, PN_FILE_NAME, nullptr);
    file_extension_.Register(this, PN_FILE_EXTENSION, nullptr);
    save_mode_.Register(this, PN_SAVE_MODE, nullptr);
}

GuiModuleDescription* ui_file_dialog::GetModuleInfo(GuiModuleDescription* out)
{
    out->id = "VN FileDialog";
    out->menuPath = u"Sub-Controls/File Dialog";
    out->flags = kFileDialogModuleFlags;
    return out;
}

CObject* ui_file_dialog::CreateInstance(Module_Info*)
{
    return new (std::nothrow) ui_file_dialog;
}

bool ui_file_dialog::GetPinInfo(int index, PinDescription* out)
{
    // The index is checked as a signed number before the cast; for a bad one out is left
    // untouched.
    if (index < 0 || index >= static_cast<int>(kPins.size())) return false;
    *out = kPins[static_cast<size_t>(index)];
    return true;
}

void ui_file_dialog::OnTrigger()
{
    const bool trigger = trigger_.GetValue();
    // A momentary trigger: the dialog opens on release.
    if (!trigger && previous_trigger_) {
        CVarnolaDocBase* document = GetDocument();
        if (DocumentApp* app = document ? document->GetApp() : nullptr) {
            // A local copy carries the starting name in and the choice out. The pin is written
            // only on result 1, so any other result leaves it alone.
            CString file_name = file_name_.GetValue();
            // The first argument is true for an Open dialog, hence the negated save mode.
            if (app->BrowseForFile(!save_mode_.GetValue(), file_extension_.GetValue(), file_name) == 1)
                file_name_.SetValue(file_name);
        }
    }
    // Stored on every call, because the release is found by comparison: false to true only records
    // the press, and the following true to false opens the dialog.
    previous_trigger_ = trigger;
}
