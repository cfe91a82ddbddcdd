#include "platform/x11/DialogMessageSink.h"

#include "platform/wnd/Dialogs.h"
#include "platform/wnd/Windows.h"

namespace vn::x11 {

int DialogMessageSink::Show(const vn::win::MessageBoxRequest& request) noexcept
{
    if (std::this_thread::get_id() == gui_ && vn::wnd::IsWindow(owner_)) {
        try {
            const int answer = vn::wnd::MessageBoxDialog(owner_, request.text, request.title, request.type);
            if (answer > 0) return answer;
        } catch (...) {
            // Out of memory while making the dialog: the text still goes out.
        }
    }
    return vn::win::ShowOnStandardError(request);
}

}  // namespace vn::x11
