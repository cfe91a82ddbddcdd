#pragma once
// Document settings with every field away from its default, for round trips
// of the document record. Test use.
#include "document/DocumentRecord.h"

namespace vn::testkit {

DocumentSettings SampleDocumentSettings();

}  // namespace vn::testkit
