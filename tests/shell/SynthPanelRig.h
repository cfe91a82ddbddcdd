#pragma once
// The default synth (the project vn_vst.so carries) with its panel open in
// a headless editor view, and finders for what its panel shows: each
// knob's face and readout by the module's title, the program list, the
// meter. Shared by the headless and the display tests of that panel.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/CControl.h"
#include "document/CUG.h"
#include "gui/CMyBmpCtrl3.h"
#include "gui/CMyEdit.h"
#include "gui/CVisualOb.h"
#include "gui/SkinList.h"
#include "gui/control_frame_grab.h"
#include "parameters/GuiPinTypes.h"
#include "platform/vst2/Opcodes.h"
#include "platform/vst2/VstEvents.h"
#include "platform/wnd/Messaging.h"
#include "shell/CVarnolaViewVST.h"
#include "shell/PluginProject.h"
#include "shell/VnVst.h"
#include "testkit/PanelRig.h"
#include "testkit/ToolProcess.h"
#include "tests/shell/PlayedPanelRig.h"
#include "tests/shell/PluginRig.h"
#include "tests/shell/StripProject.h"

namespace shell_test {

inline constexpr int kSynthWidth = 600, kSynthHeight = 200;
// One host block reaches past the GUI-to-audio queue's next service.
inline constexpr int32_t kSynthBlock = 1024;
static_assert(kSynthBlock >= kQueueServiceFrames);

// The seven knobs, each a "Slider" titled as its host parameter.
inline const std::array<const char*, 7> kKnobTitles = {"Cutoff",  "Resonance", "Attack", "Decay",
                                                       "Sustain", "Release",   "Level"};

inline std::vector<uint8_t> SynthProjectBytes()
{
    return tooltest::ReadBytes(std::string(VN_BINARY_DIR) + "/default_project.vnproj");
}

// The frame a module's face stands in.
inline control_frame_grab* FrameOf(CVisualOb& root, const std::string& title)
{
    std::vector<control_frame_grab*> frames;
    Collect(&root, frames);
    for (control_frame_grab* frame : frames)
        if (frame->GetUG() && frame->GetUG()->GetTitle().ToUtf8() == title) return frame;
    return nullptr;
}

template <class T>
T* FaceIn(CVisualOb& root, const std::string& title)
{
    control_frame_grab* frame = FrameOf(root, title);
    return frame ? FindIn<T>(frame) : nullptr;
}

inline float KnobPosition(CMyBmpCtrl3& knob)
{
    auto* pin = dynamic_cast<GuiPinIn<float>*>(knob.GetPin(CMyBmpCtrl3::PN_ANIMATION_POSITION));
    return pin ? pin->GetValue() : -1.0f;
}

// The synth playing in a plug-in instance; with `editor`, its panel in a
// view of the editor's size.
struct SynthRig {
    explicit SynthRig(bool editor)
    {
        if (editor) {
            // No earlier test's focus, capture or press, and only this
            // project's skins (the list is the process's).
            vn::testkit::ResetGuiState();
            GetSkinList().Clear();
        }
        p = MakePlugin();
        if (!p) return;
        p->Start(44100.0f, kSynthBlock);
        for (auto& channel : in) channel.assign(kSynthBlock, 0.0f);
        for (auto& channel : out) channel.assign(kSynthBlock, 0.0f);
        if (!editor) return;
        view = std::make_unique<CVarnolaViewVST>();
        view->SetRect(CRect(0, 0, kSynthWidth, kSynthHeight));
        p->Object().GetTopContainer()->CreatePanelView(*view);
        view->Open();
        vn::wnd::RunUntilIdle();
    }
    ~SynthRig()
    {
        if (!view) return;
        view->Close();
        view->ForgetGuiPins();
        view->DeleteOwnedChildren();
        view.reset();
        p.reset();
        GetSkinList().Clear();
    }
    SynthRig(const SynthRig&) = delete;
    SynthRig& operator=(const SynthRig&) = delete;

    // The host's index of a parameter by its name (-1: none).
    int32_t ParameterIndex(const std::string& name)
    {
        for (int32_t i = 0; i < p->e->numParams; ++i)
            if (p->Text(effGetParamName, i) == name) return i;
        return -1;
    }

    // A note for the next block; the plug-in reads the events then, so the
    // rig keeps them until it has played.
    void Note(int status, int key)
    {
        note_ = VstMidiEvent{};
        note_.type = kVstMidiType;
        note_.byteSize = sizeof(VstMidiEvent);
        note_.midiData[0] = static_cast<char>(status);
        note_.midiData[1] = static_cast<char>(key);
        note_.midiData[2] = 100;
        events_.numEvents = 1;
        events_.events[0] = reinterpret_cast<VstEvent*>(&note_);
        p->Dispatch(effProcessEvents, 0, 0, &events_);
    }

    // One idle turn of the host's GUI thread, then one block; its left channel.
    const std::vector<float>& Block()
    {
        p->Object().GetApp().OnIdle();
        p->Process(in, out, kSynthBlock);
        if (view) vn::wnd::RunUntilIdle();
        return out[0];
    }

    std::unique_ptr<Plugin> p;
    std::unique_ptr<CVarnolaViewVST> view;
    std::vector<std::vector<float>> in{2}, out{2};

private:
    VstMidiEvent note_{};
    struct {
        int32_t numEvents = 0;
        intptr_t reserved = 0;
        VstEvent* events[1] = {};
    } events_;
};

}  // namespace shell_test
