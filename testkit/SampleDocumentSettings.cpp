/*
 * Every call returns an equal record, so a test can compare a reloaded copy with a fresh one.
 */
#include "testkit/SampleDocumentSettings.h"

namespace vn::testkit {

DocumentSettings SampleDocumentSettings()
{
    DocumentSettings s;
    s.projectName = u"Round Trip";
    s.optionA = true;
    s.optionB = false;
    s.uniqueId = u"VNt1";
    s.textC = u"third text";
    s.optionC = true;
    // The é takes this text outside ASCII, so a conversion that keeps only ASCII shows up.
    s.aboutText = u"About this synth \u00e9";
    s.canMono = false;
    s.editorWidth = 400;
    s.editorHeight = 300;
    s.pluginFlags = 0x9;
    s.programCount = 32;
    s.vendorText = u"Vendor";
    s.textD = u"fourth text";
    s.productText = u"Product";
    return s;
}

}  // namespace vn::testkit
