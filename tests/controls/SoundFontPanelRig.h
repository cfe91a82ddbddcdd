#pragma once
// A SoundFont panel module in a project whose application opens files by
// their full names, a small bank written for it, and the module's face on
// a panel with a "tty" style, clicked and its menus answered.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/SoundFontPanels.h"
#include "gui/CMyOwnerDrawn.h"
#include "gui/GuiState.h"
#include "gui/SkinFontInfo.h"
#include "gui/SkinList.h"
#include "platform/mfc/CFile.h"
#include "platform/text/Utf.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Menus.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/ModalServices.h"
#include "shell/CVarnolaAppBase.h"
#include "shell/Startup.h"
#include "testkit/PanelRig.h"
#include "testkit/ProjectBuilder.h"
#include "testkit/SkinSample.h"
#include "testkit/SoundFontBytes.h"
#include "testkit/TempFolder.h"

namespace soundfont_panel_test {

using Kind = vn::wnd::MouseEvent::Kind;

// Opens the names it is given as they stand (the tests use full paths).
class FileApp final : public CVarnolaAppBase {
public:
    std::unique_ptr<CFile> OpenReadFile(const CString& name, const CString&) override
    {
        auto file = std::make_unique<CFile>();
        if (!file->Open(name, CFile::modeRead)) return nullptr;
        return file;
    }
};

// A small bank: bank 0 with "Piano" (program 0), "Organ" (2), "Bell, Tubular"
// (5) and "Horn" (4) whose only sample is in ROM; bank 1 with a ROM preset
// only; bank 5 with "Five" (3); bank 128 with "Kit" (0).
inline vn::testkit::Bytes SmallBank()
{
    using namespace vn::testkit;
    SoundFontBuilder b;
    SfSample ram;
    ram.name = "ram";
    for (int i = 0; i < 400; ++i) ram.points.push_back(static_cast<int16_t>((i % 40 - 20) * 800));
    ram.loop_start = 40;
    ram.loop_end = 360;
    SfSample rom = ram;
    rom.name = "rom";
    rom.type = 0x8001;
    b.samples = {ram, rom};
    b.instruments.push_back({"ram", {SfZone{{{54, 1}, {53, 0}}}}});
    b.instruments.push_back({"rom", {SfZone{{{53, 1}}}}});
    const SfZone ram_zone{{{41, 0}}};
    const SfZone rom_zone{{{41, 1}}};
    b.presets = {
        {"Piano", 0, 0, {ram_zone}}, {"Organ", 2, 0, {ram_zone}},    {"Bell, Tubular", 5, 0, {ram_zone}},
        {"Horn", 4, 0, {rom_zone}},  {"Rom Only", 0, 1, {rom_zone}}, {"Five", 3, 5, {ram_zone}},
        {"Kit", 0, 128, {ram_zone}},
    };
    return b.Build();
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A project with one SoundFont module and, when asked, its face 100 x 56 at
// the top-left corner of a panel with the sample skin and a "tty" style.
struct SoundFontFixture {
    explicit SoundFontFixture(const char16_t* type = u"Soundfont Player")
    {
        StartUpGlobals();
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
        WriteFile(folder / "small.sf2", SmallBank());
        small = CString(vn::text::Utf8ToUtf16((folder / "small.sf2").string()).c_str());
        panel_module = dynamic_cast<Ctl_Soundfont_base*>(b.AddModule(b.Root(), CString(type), CString(u"Sf")));
    }
    ~SoundFontFixture()
    {
        if (face) panel.DeleteChild(face);
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
    }
    // The plug-in's MIDI input into the player and its left output to the
    // plug-in's output; false when a module or wire could not be made.
    bool WireToPlugIn()
    {
        using vn::testkit::PinNamed;
        CUG* in = b.AddModule(b.Root(), CString(u"VST Input"), CString(u"In"));
        CUG* out = b.AddModule(b.Root(), CString(u"VST Output"), CString(u"Out"));
        return in && out &&
               b.Connect(b.Root(), PinNamed(in, CString(u"MIDI Out")), PinNamed(panel_module, CString(u"MIDI In"))) &&
               b.Connect(b.Root(), PinNamed(panel_module, CString(u"Left Out")), PinNamed(out, CString(u"Audio")));
    }
    void MakeFace()
    {
        SkinInfo* skin = skins->FindSkin(CString(u"default"));
        skin->AddStyle(std::make_unique<SkinFontInfo>(CString(u"tty"), CString(u"DejaVu Sans"), 9, kInk));
        panel.SetSkin(skin);
        panel_module->CreatePanelObject(static_cast<CVisualOb*>(&panel), nullptr);
        face = &OwnerDrawnLink::Live().back()->Self();
        face->SetRect(CRect(0, 0, 100, 56));
        face->Open();
    }
    void Click(int x, int y)
    {
        for (const Kind kind : {Kind::Press, Kind::Release}) {
            vn::wnd::MouseEvent e;
            e.kind = kind;
            e.point = CPoint(x, y);
            vn::wnd::InjectMouse(panel.Root(), e);
        }
        vn::wnd::RunUntilIdle();
    }
    // Clicks the arrow at that height, keeps the menu's texts and chooses
    // the entry with that text (none: nothing).
    std::vector<std::u16string> ChooseFromMenu(int arrow_y, std::u16string_view choice)
    {
        std::vector<std::u16string> offered;
        vn::wnd::Headless().menuScript = [&](vn::wnd::HMENU menu, vn::wnd::UINT, vn::wnd::POINT, vn::wnd::HWND) {
            vn::wnd::UINT chosen = 0;
            for (const vn::wnd::MenuItemView& item : vn::wnd::MenuItems(menu)) {
                offered.push_back(item.text);
                if (item.text == choice) chosen = static_cast<vn::wnd::UINT>(item.id);
            }
            return chosen;
        };
        Click(96, arrow_y);
        vn::wnd::Headless().menuScript = nullptr;
        return offered;
    }

    static constexpr vn::gdi::COLORREF kInk = vn::gdi::RGB(0, 120, 200);
    vn::testkit::TempFolder folder;
    CString small;
    FileApp app;
    vn::testkit::ProjectBuilder b{&app};
    std::unique_ptr<SkinList> skins = vn::testkit::MakeSampleSkins();
    vn::testkit::PanelWindow panel{110, 60};
    Ctl_Soundfont_base* panel_module = nullptr;
    CVisualOb* face = nullptr;
};

}  // namespace soundfont_panel_test
