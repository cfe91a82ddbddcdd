/*
 * Lists the edit box's text and style as features by index, and turns the style number into the
 * skin font used for the text.
 */
#include "gui/CMyEdit2.h"

#include "engine/PinTypes.h"
#include "gui/WidgetSupport.h"

CMyEdit2::~CMyEdit2()
{
    SetCloseOnFocusLoss(false);
    CWndOb::Close();
}

bool CMyEdit2::GetFeature(int32_t index, FeatureInfo& info)
{
    switch (index) {
    case 0:
        info.name = CString(u"Text");
        info.datatype = DT_TEXT;
        info.control = &text_;
        info.flag = 1;
        return true;
    case 1:
        info.name = CString(u"Style");
        info.datatype = DT_ENUM;
        // The order must match the category numbers: the fifth name, User 1, is 4.
        info.metadata = CString(u"Normal,Heading 1,Heading 2,Heading 3,User 1, User 2, User 3");
        info.control = &style_;
        return true;
    default:
        return false;
    }
}

const SkinFontInfo& CMyEdit2::WidgetFontStyle()
{
    return WidgetCategoryStyle(*this, style_.GetValue());
}
