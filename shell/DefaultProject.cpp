/*
 * Returns a freshly filled record on each call; vendor, canMono and patchAutomator keep the
 * record's own defaults, and program levels stay within 0 to 1.
 */
#include "shell/DefaultProject.h"

EffectProjectRecord DefaultEffectProject()
{
    EffectProjectRecord r;
    r.title = CString(u"VN Level");
    r.uniqueId = CString(u"VnLv");
    r.product = CString(u"vn_vst");
    r.parameterName = CString(u"Level");
    r.pluginFlags = 0x2;
    r.channels = 2;
    r.midiThrough = true;
    r.programs = {{CString(u"Half"), 0.5f}, {CString(u"Unity"), 1.0f}, {CString(u"Quarter"), 0.25f},
                  {CString(u"Mute"), 0.0f}};
    return r;
}
