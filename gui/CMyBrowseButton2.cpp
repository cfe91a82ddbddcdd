/*
 * An owner-drawn button that asks the application for a file and puts the chosen name on a pin.
 * Open creates the window once and loads its faces; a click then reads both pins, runs the browse
 * call and writes the name back. That call can outlast the button, so alive_ and busy_ guard the
 * steps around it.
 */
#include "gui/CMyBrowseButton2.h"

#include "document/CVarnolaDocBase.h"
#include "document/DocumentApp.h"
#include "gui/BrowseButtonFaces.h"
#include "gui/WidgetSupport.h"

namespace {

constexpr CSize kSize(20, 20);
constexpr int kChosen = 1;

}  // namespace

CMyBrowseButton2::CMyBrowseButton2()
{
    file_name_.Register(this, PN_FILE_NAME, nullptr);
    extension_.Register(this, PN_FILE_EXTENSION, nullptr);
}

CMyBrowseButton2::~CMyBrowseButton2()
{
    *alive_ = false;
    CWndOb::Close();
}

void CMyBrowseButton2::Open()
{
    // Opening again keeps the window that already exists.
    if (!m_hWnd) {
        CWnd* parent = WidgetParentWindow(*this);
        if (!parent) return;
        using namespace vn::wnd;
        if (!Create(u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | BS_OWNERDRAW, GetRectInWindow(), parent,
                    0))
            return;
        RegisterBrowseButtonFaces();
        LoadBitmaps(kBrowseButtonUpBitmap, kBrowseButtonDownBitmap, kBrowseButtonUpBitmap);
    }
    CVisualOb::Open();
}

CSize CMyBrowseButton2::Measure(int, int)
{
    StoreMeasuredSize(kSize);
    return kSize;
}

bool CMyBrowseButton2::OnReflectedCommand(vn::wnd::UINT code)
{
    if (code != vn::wnd::BN_CLICKED) return false;
    if (busy_) return true;
    CVarnolaDocBase* document = GetDocument();
    DocumentApp* app = document ? document->GetApp() : nullptr;
    if (!app) return true;
    // Further clicks are swallowed until the browse call returns.
    busy_ = true;
    CString name = file_name_.GetValue();
    const CString extension = extension_.GetValue();
    // This copy keeps the flag itself in existence if the button is destroyed during the call; the
    // destructor sets it to false.
    const std::shared_ptr<bool> alive = alive_;
    const int answer = app->BrowseForFile(true, extension, name);
    // The object is gone here, so no member may be touched, not even busy_.
    if (!*alive) return true;
    if (answer == kChosen) file_name_.SetValue(name);
    busy_ = false;
    return true;
}

void CMyBrowseButton2::OnChar(vn::wnd::UINT ch, vn::wnd::UINT repeat, vn::wnd::UINT flags)
{
    DefaultChar(static_cast<int>(ch), static_cast<int>(repeat), static_cast<int>(flags));
    Default();
}
