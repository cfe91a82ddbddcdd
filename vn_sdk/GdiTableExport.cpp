// The drawing table of one library (GdiTable.h). It lives in the library's
// own objects, not in the SDK archive, because only those are exported.
#include "vn_sdk/GdiTable.h"

extern "C" {
__attribute__((visibility("default"), used)) vn::sdk::GdiTable vn_gdi_table{};
}
