#pragma once
// The small button beside a file-name text that opens the file dialog: the
// chosen file becomes the file-name pin's text (with the pin as the
// source). A click while its dialog is open is ignored. GUI thread only.

#include <memory>

#include "gui/CWndOb.h"
#include "parameters/GuiPinTypes.h"
#include "platform/wnd/CControls.h"

class CMyBrowseButton2 : public CBitmapButton, public CWndOb, public HasGuiPins {
public:
    enum Pin { PN_FILE_NAME, PN_FILE_EXTENSION };

    CMyBrowseButton2();
    ~CMyBrowseButton2() override;

    // Makes the owner-drawn button with its two faces.
    void Open() override;
    // Always 20 x 20.
    CSize Measure(int available_width, int available_height) override;

    GuiPinIn<CString>& FileName() { return file_name_; }
    GuiPinIn<CString>& FileExtension() { return extension_; }

protected:
    bool OnReflectedCommand(vn::wnd::UINT code) override;
    void OnChar(vn::wnd::UINT ch, vn::wnd::UINT repeat, vn::wnd::UINT flags) override;

private:
    GuiPinIn<CString> file_name_;
    GuiPinIn<CString> extension_;
    bool busy_ = false;
    // Reads false once this object is gone (the dialog runs a loop of its own).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
