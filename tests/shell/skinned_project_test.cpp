// Projects that carry skins: the skins load with their images and styles
// and draw; images a project lacks come from the skin folders on disk;
// damaged skins, whether in the archive or on disk, load or are refused
// with a message, never more.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

#include "document/ProjectFileVersion.h"
#include "gui/GammaTables.h"
#include "gui/SkinList.h"
#include "platform/win/Files.h"
#include "platform/wnd/Roots.h"
#include "shell/CVarnolaDocVST.h"
#include "testkit/ArchiveBytes.h"
#include "testkit/GoldenImage.h"
#include "testkit/MessageCapture.h"
#include "testkit/PanelRig.h"
#include "testkit/SkinSample.h"
#include "testkit/TempFolder.h"
#include "testkit/TestProjects.h"

using vn::testkit::MessageCapture;
using vn::testkit::PanelWindow;
using vn::testkit::SkinBlit;
using vn::testkit::SkinFrameView;
using vn::testkit::SkinTextView;

namespace {

// Loads a stored project whose skins end up in the process-wide skin list, then looks them up
// there and paints them into a test window to compare pixels. FreshSkins has to be set up before
// Read, because it empties that list and sets the root folder from which styles and missing images
// are taken. Read discards its document, so what the tests inspect afterwards is what the list
// kept. Painting follows one order: add the views and set their rectangles, open the children,
// paint, then read pixels. The other tests feed in damaged archives and hostile description or
// style files from a temporary folder.
const std::filesystem::path kSource = VN_SOURCE_DIR;
const std::filesystem::path kSkins = kSource / "tests/data/skins";

// Expected colours made with RGB() need this conversion before they can be compared with what
// PixelAt returns.
std::uint32_t Pixel(vn::gdi::COLORREF c)
{
    return vn::gdi::ColorToPixel(c);
}

CString Folder(const std::filesystem::path& path)
{
    return CString(path.u16string()) + CString(u"/");
}

// The process-wide skin list, empty and rooted where the test says, for
// the test's time.
class FreshSkins {
public:
    explicit FreshSkins(const std::filesystem::path& root)
    {
        // The old root has to be read before it is overwritten, since the destructor puts it back.
        old_root_ = GetSkinList().GetRootFolder();
        GetSkinList().Clear();
        GetSkinList().SetRootFolder(Folder(root));
    }
    // Runs even when an ASSERT leaves the test early, so neither skins nor a temporary root folder
    // carry over into the next test.
    ~FreshSkins()
    {
        GetSkinList().Clear();
        GetSkinList().SetRootFolder(old_root_);
    }

private:
    CString old_root_;
};

bool Read(std::vector<uint8_t> bytes)
{
    // The document is gone when this returns; the skins stay reachable through GetSkinList.
    CVarnolaDocVST doc(nullptr);
    return doc.ReadProject(bytes, "/plugins/Skinned.so");
}

// Places a frame view of an image at (x, y).
void Show(PanelWindow& window, SkinInfo& skin, const char16_t* name, int kind, int frame, CPoint at,
          SkinBlit blit = SkinBlit::Display, vn::gdi::COLORREF colour = 0)
{
    SharedRef<CAnimBitmap> image = skin.GetBitmap(CString(name), kind);
    // A failing ASSERT returns from Show alone: the caller goes on without this view, and its
    // later pixel checks fail as well.
    ASSERT_TRUE(image) << std::string(CString(name).ToUtf8());
    auto* view = new SkinFrameView(image, frame, blit, colour);
    // The window takes over the view made with new, so nothing here deletes it.
    window.AddOwnedChild(view);
    view->SetRect(CRect(at, view->Measure(0, 0)));
}

}  // namespace

TEST(SkinnedProject, ItsSkinsLoadWithImagesAndStylesAndDraw)
{
    FreshSkins fresh(kSkins);
    MessageCapture boxes;
    ASSERT_TRUE(Read(vn::testkit::ReadTestProject("skinned")));
    EXPECT_EQ(boxes.Count(), 0u);
    SkinList& list = GetSkinList();
    // The list was emptied by FreshSkins, so both skins come from this load.
    ASSERT_EQ(list.Count(), 2u);
    SkinInfo* skin = list.FindSkin(CString(u"default"));
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->Images().size(), 3u);
    // The knob came as a PNG block with the frames of its description and
    // the transparency of its mask file.
    const CAnimBitmap& knob = *skin->Images()[0];
    EXPECT_EQ(knob.GetName(), CString(u"knob"));
    EXPECT_EQ(knob.FrameCount(), 4);
    EXPECT_EQ(knob.Settings().mouse_response, kMouseRotary);
    // The top byte of a pixel holds transparency, not opacity: 255 is fully transparent and 0 is
    // opaque.
    EXPECT_EQ(knob.GetPixel(0, 0) >> 24, 255u);
    EXPECT_EQ(skin->Images()[2]->GetKind(), kSkinMaskImage);
    // The styles of "global.txt" in the skin folders come first: its
    // "heading 1" answers before the project's.
    EXPECT_EQ(skin->GetCategoryFontInfo(kFontHeading1).size, 16);
    EXPECT_EQ(skin->Styles().size(), 4u);
    EXPECT_EQ(skin->Styles()[3]->size, 14);
    // The skin is found as "dark" here and as "Dark" further down, so the lookup has to ignore
    // case.
    EXPECT_EQ(list.FindSkin(CString(u"dark"))->GetCategoryFontInfo(kFontNormal).styleBits & kStyleCentred,
              kStyleCentred);

    // An older project's skin with raw pixel words, read beside it.
    vn::testkit::ArchiveBytes old;
    old.Text(u"old").NewClass("CAnimBitmap", 1).Int(2).Int(3).Text(u"bars").Int(6).Int(0);
    // The words fill rows of three from the top: the first lands at (110, 4) in the window, the
    // fourth at (110, 5) and the last at (112, 5), which are the points checked below.
    for (std::uint32_t w : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x80FFFFFFu, 0x80000000u, 0xFF123456u}) old.Dword(w);
    // Segments, response, range end and start, handle, frame size, last frame, type.
    old.Int(5).Int(-1).Int(50).Int(0).Int(0).Int(0).Int(10).Int(10).Int(3).Int(2).Int(0).Int(1);
    old.NullObject().Count(1).NewClass("SkinFontInfo", 1).Text(u"normal").Text(u"DejaVu Sans").Int(9).Int(0x000000);
    {
        // The reader picks the layout by the process-wide file version, so the old number must be
        // in force while Serialize runs; the scope ends straight after it.
        ProjectFileVersionScope version(58);
        vn::testkit::LoadArchive load(old);
        // This loads into the list already in use. The pointer held in "skin" is used again below,
        // so the skins already present must stay where they are.
        list.Serialize(load.ar());
    }
    SkinInfo* old_skin = list.FindSkin(CString(u"old"));
    ASSERT_NE(old_skin, nullptr);

    PanelWindow window(160, 96);
    window.SetSkin(skin);
    // The frames stand side by side at x = 4, 20, 36 and 52.
    for (int frame = 0; frame < 4; ++frame) Show(window, *skin, u"knob", kSkinColourImage, frame, {4 + 16 * frame, 4});
    Show(window, *skin, u"strip", kSkinColourImage, 1, {70, 4}, SkinBlit::Gamma);
    Show(window, *skin, u"led", kSkinMaskImage, 0, {90, 4}, SkinBlit::Mask, vn::gdi::RGB(0, 90, 200));
    Show(window, *old_skin, u"bars", kSkinColourImage, 0, {110, 4});
    // Images the project lacks, from the skin folders: the "Dark" skin has
    // none of its own, so they come from "default" on disk.
    SkinInfo* dark = list.FindSkin(CString(u"Dark"));
    Show(window, *dark, u"led", kSkinColourImage, 1, {4, 40});
    // The name is given with its extension here and without it above; both forms must find the
    // file.
    Show(window, *dark, u"knob.bmp", kSkinColourImage, 2, {20, 40}, SkinBlit::Gamma);
    auto* heading = new SkinTextView(CString(u"Heading"), kFontHeading1);
    window.AddOwnedChild(heading);
    heading->SetRect(CRect(40, 40, 150, 60));
    auto* normal = new SkinTextView(CString(u"normal text"), kFontNormal);
    window.AddOwnedChild(normal);
    normal->SetRect(CRect(40, 66, 150, 84));
    window.OpenChildren();
    window.PaintAll();
    EXPECT_EQ(boxes.Count(), 0u);

    // What the Parts fix, pixel by pixel.
    const std::uint32_t background = Pixel(PanelWindow::kBackground);
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        const int x = 4 + 16 * frame;
        EXPECT_EQ(window.PixelAt(x, 4), background) << "transparent corner";
        // The dot moves down one row per frame: (10, 6) for frame 0 and (58, 9) for frame 3. A
        // view showing the wrong frame therefore fails.
        EXPECT_EQ(window.PixelAt(x + 6, 4 + 2 + frame), 0xFFFFFFu) << "the frame's dot";
        EXPECT_EQ(window.PixelAt(x + 3, 4 + 8), Pixel(vn::testkit::SampleKnobColour(frame))) << "opaque middle";
    }
    // The padding is 3 across and 1 down, so window point (74, 6) is column 1, row 1 of the frame.
    // The second frame starts at image row 10, which gives pixel (1, 11). The mask drops the
    // transparency byte, which PixelAt does not carry.
    EXPECT_EQ(window.PixelAt(70 + 3 + 1, 4 + 1 + 1), skin->Images()[1]->GetPixel(1, 11) & 0x00FFFFFF)
        << "the strip's second frame, opaque half, inside its padding";
    EXPECT_EQ(window.PixelAt(70 + 3 + 8, 4 + 1 + 1), background) << "its transparent half";
    // The LED as a mask: coverage (250 + 40 + 30) / 3 of the colour, in linear light.
    const int weight = ((255 - 106) * kLinearOne + 127) / 255;
    auto linear_blend = [&](int s, int d) {
        const auto& lin = LinearTable();
        return LinearToLevel(lin[static_cast<size_t>(s)] +
                             ((lin[static_cast<size_t>(d)] - lin[static_cast<size_t>(s)]) * weight) / kLinearOne);
    };
    const auto bg = PanelWindow::kBackground;
    EXPECT_EQ(window.PixelAt(90 + 3, 4 + 3),
              Pixel(vn::gdi::RGB(linear_blend(0, vn::gdi::GetRValue(bg)), linear_blend(90, vn::gdi::GetGValue(bg)),
                                 linear_blend(200, vn::gdi::GetBValue(bg)))));
    // Raw words: opaque red, half white over the background, transparent.
    auto display_blend = [](int s, int d) { return s + (((d - s) * 128) >> 8); };
    EXPECT_EQ(window.PixelAt(110, 4), 0xFF0000u);
    EXPECT_EQ(window.PixelAt(110, 5),
              Pixel(vn::gdi::RGB(display_blend(255, vn::gdi::GetRValue(bg)), display_blend(255, vn::gdi::GetGValue(bg)),
                                 display_blend(255, vn::gdi::GetBValue(bg)))));
    EXPECT_EQ(window.PixelAt(112, 5), background);
    EXPECT_EQ(window.PixelAt(4, 40), background) << "the key colour of the LED is transparent";
    EXPECT_EQ(window.PixelAt(4 + 3, 40 + 3), 0x5A140Fu) << "the LED's second frame";
    EXPECT_EQ(window.PixelAt(148, 58), background) << "the file's heading has no background";
    EXPECT_EQ(window.PixelAt(148, 82), 0xFFFFFFu) << "its normal style has a white one";
    // The picture has 160 x 96 = 15360 pixels, so a share of 0.02 lets about 307 differ. The exact
    // checks above pin single points; this one covers the rest, including the text.
    const auto check = vn::testkit::CheckGolden(vn::testkit::ImageOfSurface(*vn::wnd::RootSurface(window.Root())),
                                                kSource / "tests/data/golden/gui/skinned_project.png",
                                                {.tolerance = 48, .maxDifferentShare = 0.02});
    EXPECT_TRUE(check.ok) << check.message;
}

TEST(SkinnedProject, DamagedSkinsLoadOrAreRefusedWithAMessage)
{
    FreshSkins fresh(kSkins);
    const std::vector<uint8_t> full = vn::testkit::ReadTestProject("skinned");
    // Every proper prefix, the empty one included, must be refused with exactly one message.
    for (std::size_t size = 0; size < full.size(); ++size) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        MessageCapture messages;
        EXPECT_FALSE(Read(cut)) << size;
        EXPECT_EQ(messages.Count(), 1u) << size;
    }
    std::mt19937 random(20261227);
    std::uniform_int_distribution<std::size_t> position(0, full.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255), changes(1, 4);
    for (int round = 0; round < 2000; ++round) {
        auto bytes = full;
        for (int n = changes(random); n > 0; --n) bytes[position(random)] = static_cast<uint8_t>(byte(random));
        MessageCapture messages;
        const bool opened = Read(bytes);
        // A message appears exactly when the project is refused: a changed project that still
        // loads must do so silently.
        EXPECT_EQ(messages.Count() > 0, !opened) << round;
        EXPECT_EQ(GetProjectFileVersion(), CURRENT_FILE_VERSION) << round;
    }
    // Whatever skins were kept draw without reaching past their pixels.
    PanelWindow window(200, 200);
    // The list was not cleared between the rounds, so this draws whatever the damaged loads left
    // in it. No pixel is compared; getting through the painting is the test.
    for (std::size_t s = 0; s < GetSkinList().Count(); ++s) {
        SkinInfo* skin = GetSkinList().GetSkin(static_cast<int>(s));
        for (const SharedRef<CAnimBitmap>& image : skin->Images()) {
            if (!image->HoldsPixels()) continue;
            // Runs from one before the first frame to one past the last: an image of 4 frames gets
            // views for -1 to 4, six in all.
            for (int frame = -1; frame <= image->FrameCount(); ++frame) {
                auto* view = new SkinFrameView(image, frame,
                                               image->GetKind() == kSkinMaskImage ? SkinBlit::Mask : SkinBlit::Gamma);
                window.AddOwnedChild(view);
                // The negative corner puts part of each view outside the window, so clipping is
                // exercised too.
                view->SetRect(CRect(CPoint(-3, -3), view->Measure(0, 0)));
            }
        }
    }
    window.OpenChildren();
    window.PaintAll();
}

TEST(SkinnedProject, DescriptionsWithHugeOrNegativeValuesStayInsideTheirImage)
{
    vn::testkit::TempFolder folder;
    // The skin folder is a temporary one because the loop below writes new files into it.
    std::filesystem::create_directories(folder / "default");
    std::filesystem::copy_file(kSkins / "default/knob.bmp", folder / "default/knob.bmp");
    FreshSkins fresh(folder.Path());
    ASSERT_TRUE(Read(vn::testkit::ReadTestProject("skinned")));
    // This skin has no images of its own, so each lookup below falls through to the "default"
    // folder on disk.
    SkinInfo* dark = GetSkinList().FindSkin(CString(u"Dark"));
    // The values sit at or near the limits of a 32-bit integer, and 99999999999 lies beyond them;
    // zero and negative sizes are covered as well.
    const std::vector<std::string> descriptions = {
        "frame_size -5 99999999999\npadding -1 -1 2147483647 2147483647\nhandle_rect -100 -100 99999 99999\n",
        "frame_size 2147483647 1\nsegment_count -2147483648\nhandle_range 2147483647 -2147483648\n",
        "frame_size 1 -7\ntransparent_pixel 99999 -99999\n",
        "frame_size 0 0\ntransparent_pixel -1 0\n",
    };
    PanelWindow window(100, 100);
    for (size_t i = 0; i < descriptions.size(); ++i) {
        SCOPED_TRACE(descriptions[i]);
        // A new name for each description means that its own text file is read and no image loaded
        // in an earlier round can answer.
        const std::string name = "knob" + std::to_string(i);
        std::filesystem::copy_file(folder / "default/knob.bmp", folder / "default" / (name + ".bmp"));
        // The description has to be on disk before GetBitmap loads the image of the same name.
        ASSERT_TRUE(vn::win::WriteWholeFile(
            folder / "default" / (name + ".txt"),
            std::span(reinterpret_cast<const std::uint8_t*>(descriptions[i].data()), descriptions[i].size())));
        SharedRef<CAnimBitmap> image = dark->GetBitmap(CString::FromUtf8(name), kSkinColourImage);
        ASSERT_TRUE(image);
        const AnimSettings& s = image->Settings();
        EXPECT_GE(s.frame_width, 0);
        EXPECT_LE(s.frame_width, image->Width());
        EXPECT_LE(s.frame_height, image->Height());
        // Frames are stacked downwards, so all of them together must fit the height: with 40 rows
        // and frames of 10, a last frame of 3 passes and 4 would need 50. The max with 1 keeps the
        // frame count bounded by the rows even when the frame height is 0.
        EXPECT_LE((s.last_frame + 1) * std::max(1, s.frame_height), std::max(image->Height(), s.frame_height));
        // An empty handle rectangle is accepted with any corner; otherwise its corner must lie
        // inside the image, where the right and bottom edges no longer count as inside.
        EXPECT_TRUE(CRect(0, 0, image->Width(), image->Height()).PtInRect(s.handle_rect.TopLeft()) ||
                    s.handle_rect.IsRectEmpty());
        EXPECT_LE(s.handle_rect.right, image->Width());
        EXPECT_LE(s.handle_rect.bottom, image->Height());
        for (int frame = 0; frame <= s.last_frame; ++frame) {
            auto* view = new SkinFrameView(image, frame);
            window.AddOwnedChild(view);
            view->SetRect(CRect(CPoint(0, 0), view->Measure(0, 0)));
        }
    }
    window.OpenChildren();
    window.PaintAll();
}

TEST(SkinnedProject, AStyleFileKeyWithoutItsValueRefusesTheProject)
{
    vn::testkit::TempFolder folder;
    std::filesystem::create_directories(folder / "default");
    // The second key ends its line with no value after it.
    const std::string text = "FONT_CATEGORY normal\nfont-color\n";
    ASSERT_TRUE(vn::win::WriteWholeFile(folder / "default/global.txt",
                                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    FreshSkins fresh(folder.Path());
    MessageCapture messages;
    EXPECT_FALSE(Read(vn::testkit::ReadTestProject("skinned")));
    ASSERT_EQ(messages.Count(), 1u);
    // The message has to name the key, so that the user can find the faulty line.
    EXPECT_NE(messages.Last().text.find(u"font-color"), std::u16string::npos);
    // Without the broken file the same project loads.
    std::filesystem::remove(folder / "default/global.txt");
    // The skin list is not cleared in between, so the refused load must not leave anything behind
    // that makes this one fail.
    EXPECT_TRUE(Read(vn::testkit::ReadTestProject("skinned")));
}
