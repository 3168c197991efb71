// The fixture of the demo windows' tests: a package folder of the test's own
// (its name holds a blank and a quote) with a drive C on which the program
// counts as installed, the main window started on the headless toolkit over
// the recording sound backend, and a way to open one demo window from it.
// Small bitmaps of one colour let a test tell which picture a control shows.
#pragma once

#include "main_form.h"
#include "module1.h"

#include "avi_write.h"
#include "bmp_write.h"
#include "ds/backend.h"
#include "ds/recording.h"
#include "vb/headless.h"
#include "vb/vb.h"
#include "vb_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace launchertest {

// A colour as 0xRRGGBB.
using Rgb = uint32_t;

// The bytes of a 24-bit bitmap of one colour.
inline std::vector<uint8_t> SolidBitmap(int width, int height, Rgb colour)
{
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int i = 0; i < width * height; ++i) {
        rgb.push_back(static_cast<uint8_t>(colour >> 16));
        rgb.push_back(static_cast<uint8_t>(colour >> 8));
        rgb.push_back(static_cast<uint8_t>(colour));
    }
    return korrin::EncodeBmp24(width, height, rgb.data());
}

// The bytes of a small AVI clip of two frames of one colour each, at 15
// frames a second.
inline std::vector<uint8_t> SolidClip(int width, int height, Rgb first, Rgb second)
{
    const uint8_t palette[6] = {static_cast<uint8_t>(first >> 16),  static_cast<uint8_t>(first >> 8),
                                static_cast<uint8_t>(first),        static_cast<uint8_t>(second >> 16),
                                static_cast<uint8_t>(second >> 8), static_cast<uint8_t>(second)};
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    const std::vector<std::vector<uint8_t>> frames = {std::vector<uint8_t>(pixels, 0), std::vector<uint8_t>(pixels, 1)};
    return korrin::EncodeAvi8(width, height, 15, 1, frames, palette, 2, false);
}

// The colour a picture shows at its top-left pixel, as 0xRRGGBB; 0 for the
// empty picture (the layer gives 0 outside a picture).
inline Rgb TopLeftColour(const vb::Picture& picture)
{
    return picture.PixelAt(0, 0) >> 8;
}

// A control with a caption as a window's table gives it; fonts are MS Sans
// Serif bold.
struct TextControlRow {
    const char* name;
    vb::Rect rect;
    double fontSize;
    std::string caption;
    std::string toolTip;
    int mousePointer;
    int tabIndex;
};

inline void ExpectTextControls(vb::Form& window, const std::vector<TextControlRow>& rows)
{
    for (const TextControlRow& row : rows) {
        SCOPED_TRACE(row.name);
        auto* control = dynamic_cast<vb::TextControl*>(window.FindControl(row.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Left, row.rect.Left);
        EXPECT_EQ(control->Top, row.rect.Top);
        EXPECT_EQ(control->Width, row.rect.Width);
        EXPECT_EQ(control->Height, row.rect.Height);
        EXPECT_EQ(control->FontName, "MS Sans Serif");
        EXPECT_DOUBLE_EQ(control->FontSize, row.fontSize);
        EXPECT_TRUE(control->FontBold);
        EXPECT_EQ(control->Caption, row.caption);
        EXPECT_EQ(control->ToolTipText, row.toolTip);
        EXPECT_EQ(control->MousePointer, row.mousePointer);
        EXPECT_EQ(control->TabIndex, row.tabIndex);
    }
}

class LauncherWindowTest : public ::testing::Test {
public:  // tables' set-up steps reach in through a reference
    LauncherWindowTest()
        : appDir(root / "Korrin 'Demo' pkg"), driveC(root / "drive c"), drive("KORRIN_DRIVE_C", driveC)
    {
    }

    void SetUp() override
    {
        vbtest::MakeDir(driveC + "/Program Files/korrindemo");  // installed: no first-run setup
        vbtest::MakeDir(appDir);
        savedAppPath = vb::App.Path;
        vb::App.Path = appDir;
        sound = std::make_shared<ds::RecordingBackend>();
        ds::InstallBackend(sound);
        DropSoundObjects();
        // The clips play through the decoder linked into the test.
        vb::UseClipLibrary(vb::DecoderLibrary());
        vb::Err.Clear();
    }

    void TearDown() override
    {
        tk.reset();
        DropSoundObjects();
        ds::InstallBackend(nullptr);
        vb::App.Path = savedAppPath;
    }

    static void DropSoundObjects()
    {
        gPrimaryBuffer = nullptr;
        gListener = nullptr;
        gDirectSound = nullptr;
    }

    // A new run of the program, up to its main window.
    Main& Start()
    {
        tk.reset();
        DropSoundObjects();
        tk = std::make_unique<vb::HeadlessToolkit>();
        return tk->Start<Main>();
    }

    // Clicks a button of Main that opens a demo window of class F and runs
    // the body in that window; leaves it by "&Main" unless the body closed it
    // or ended the program. Returns whether the window opened; when it did
    // not, its handler stays queued, so the test starts a new run before it
    // opens another window.
    template <class F>
    bool Visit(Main& main, vb::CommandButton Main::*button, const std::function<void(F&)>& body)
    {
        bool opened = false;
        tk->OnModal<F>([&](F& window) {
            opened = true;
            body(window);
            if (window.IsLoaded() && !tk->Ended()) {
                EXPECT_TRUE(tk->Click(window.cmdMain));
            }
        });
        EXPECT_TRUE(tk->Click(main.*button));
        return opened;
    }

    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : tk->MessageBoxes())
            texts.push_back(box.Text);
        return texts;
    }

    // Declared first: restored last.
    vbtest::CwdGuard cwd;
    vbtest::TempDir root;
    std::string appDir;
    std::string driveC;
    vbtest::EnvGuard drive;
    std::string savedAppPath;
    std::shared_ptr<ds::RecordingBackend> sound;
    std::unique_ptr<vb::HeadlessToolkit> tk;
};

}  // namespace launchertest
