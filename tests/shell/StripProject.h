#pragma once
// The project of the panel editor tests: a patch whose panel shows a
// slider's frame and title and an "Image2" strip over the sample skin's
// knob, and a finder for the objects of a panel tree.

#include <memory>
#include <vector>

#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/DocumentRecord.h"
#include "gui/CVisualOb.h"
#include "gui/VisualIterators.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter_base.h"
#include "registry/IPlug.h"
#include "testkit/ProjectBuilder.h"
#include "testkit/SkinSample.h"

namespace shell_test {

// The editor's size.
inline constexpr int kStripEditorWidth = 320, kStripEditorHeight = 200;

// "Patch" (patch memory; the container the plug-in plays): audio in ->
// "Level Adj" whose second input is the slider "Volume" -> audio out, and
// the strip "Strip" showing the skin's "knob".
struct StripDocument {
    static constexpr int kWidth = kStripEditorWidth, kHeight = kStripEditorHeight;

    StripDocument()
    {
        patch = b.AddContainer(b.Root(), CString(u"Patch"));
        CUG* io = patch->EnsureIOModule();
        CUG* automator = b.AddModule(patch, CString(u"VN Patch Automator"), CString(u"Automator"));
        if (patch->GetOwnPatchManager() == nullptr) patch->SetPatchManager(new CPatchManager(patch));
        CUG* slider = b.AddModule(patch, CString(u"Slider"), CString(u"Volume"));
        CUG* level = b.AddModule(patch, CString(u"Level Adj"), CString(u"Level"));
        CUG* strip = b.AddModule(patch, CString(u"Image2"), CString(u"Strip"));
        EXPECT_TRUE(io && automator && slider && level && strip);
        b.Connect(patch, io->FindLastSparePlug(), vn::testkit::PinNamed(automator, CString(u"MIDI In")));
        b.Connect(patch, io->FindLastSparePlug(), vn::testkit::PinNamed(level, CString(u"Input 1")));
        b.Connect(patch, vn::testkit::PinNamed(slider, CString(u"Signal Out")),
                  vn::testkit::PinNamed(level, CString(u"Input 2")));
        b.Connect(patch, vn::testkit::PinNamed(level, CString(u"Output")), io->FindLastSparePlug());
        slider->SetRect(CVisualOb::kPanelView, DocRect{100, 20, 200, 80});
        strip->SetRect(CVisualOb::kPanelView, DocRect{20, 20, 32, 32});
        vn::testkit::PinNamed(strip, CString(u"Filename"))->SetDefault(CString(u"knob"));
        // The slider shows only its frame and title: the strip stands in for its face.
        vn::testkit::PinNamed(slider, CString(u"Appearance"))->SetDefault(CString(u"-1"));
        vn::testkit::PinNamed(slider, CString(u"Show Readout"))->SetDefault(CString(u"0"));
        CPatchManager* patches = patch->GetOwnPatchManager();
        if (PatchParameter_base* volume = patches ? patches->FindParameter(slider, 0) : nullptr)
            volume->SetNormalized(0.5f);
    }

    std::vector<uint8_t> Store() const
    {
        DocumentSettings settings;
        settings.uniqueId = CString(u"StPr");
        settings.programCount = 4;
        settings.editorWidth = kWidth;
        settings.editorHeight = kHeight;
        return b.StoreDocument(settings, nullptr, skins.get());
    }

    vn::testkit::ProjectBuilder b;
    std::unique_ptr<SkinList> skins = vn::testkit::MakeSampleSkins();
    CContainer* patch = nullptr;
};

template <class T>
T* FindIn(CVisualOb* visual)
{
    if (auto* found = dynamic_cast<T*>(visual)) return found;
    auto it = visual->NewChildIterator();
    for (it->First(); !it->IsDone(); it->Next())
        if (T* found = FindIn<T>(it->Current())) return found;
    return nullptr;
}

}  // namespace shell_test
