#include "modules/utility/ug_obsolete.h"

namespace {
constexpr char16_t kObsoleteText[] = u" This patch contains an obsolete module, it will be disabled";
}  // namespace

void ug_obsolete::Open()
{
    ug_base::Open();
    ShowMessage(kObsoleteText);
    // The process routine stays ProcessNothing: the outputs never change.
}
