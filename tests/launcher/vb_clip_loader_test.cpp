// The clip plugin and its loader: the plugin of the package folder the build
// assembled, loaded with dlopen, decodes as the decoder linked into this test
// does, through every method of the interface, and the clip control plays
// through it; without a plugin every clip fails and one line on standard
// error says why; a plugin that is not where the package put it, or not
// this launcher's, is refused with the reason.
#include "vb/clip_loader.h"
#include "vb/headless.h"
#include "vb/vb.h"

#include "avi_write.h"
#include "vb_clip_test_support.h"
#include "vb_test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The package folder the build assembled, in real form, as the launcher
// finds its own; "" when the test is not told where it is.
std::string BuiltPackage()
{
    const char* dir = std::getenv("KORRIN_PACKAGE_DIR");
    return dir && *dir ? fs::canonical(dir).string() : "";
}

bool Mapped(const std::string& path)
{
    return vbtest::ReadText("/proc/self/maps").find(" " + path + "\n") != std::string::npos;
}

Bytes ThreeFrameClip()
{
    std::vector<Bytes> frames;
    for (int f = 0; f < 3; ++f)
        frames.push_back(cliptest::MixedIndices(9, 5, 3 + static_cast<unsigned>(f)));
    const Bytes palette = cliptest::RampPalette();
    return korrin::EncodeAvi8(9, 5, 12, 1, frames, palette.data(), 256, true);
}

// What every method of a clip says.
struct ClipState {
    int width;
    int height;
    Bytes rgba;
    std::chrono::microseconds frameDuration;
    int64_t frameIndex;
    int64_t repeats;
    int64_t framesPerPass;
    int64_t bytesRead;
    bool operator==(const ClipState&) const = default;
};

ClipState StateOf(const vb::Clip& clip)
{
    return {clip.Width(),      clip.Height(),  clip.Rgba(),          clip.FrameDuration(),
            clip.FrameIndex(), clip.Repeats(), clip.FramesPerPass(), clip.BytesRead()};
}

// Clips come from the linked decoder again when a test is done.
struct LinkedDecoderAfterwards {
    ~LinkedDecoderAfterwards() { vb::UseClipLibrary(vb::DecoderLibrary()); }
};

class ClipWindow : public vb::Form {
public:
    ClipWindow() : Form("ClipWindow") {}
    vb::Animation anmAVI{*this, "anmAVI", vb::Px(240, 88, 321, 241)};
};

TEST(ClipPlugin, ThePackagesPluginDecodesAsTheLinkedDecoderThroughEveryMethod)
{
    const std::string package = BuiltPackage();
    ASSERT_FALSE(package.empty()) << "KORRIN_PACKAGE_DIR names no package folder";
    const vb::ClipLibrary& plugin = vb::LoadClipPlugin(package);
    EXPECT_NE(&plugin, &vb::DecoderLibrary());
    EXPECT_TRUE(Mapped(vb::ClipPluginPath(package))) << vb::ClipPluginPath(package) << " is not mapped";

    const Bytes avi = ThreeFrameClip();
    vbtest::TempDir dir;
    vbtest::WriteFile(dir / "a.avi", avi);
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "a file" : "memory");
        vb::ClipOpening loaded = fromFile ? plugin.OpenFile(dir / "a.avi") : plugin.OpenMemory(avi);
        vb::ClipOpening linked =
            fromFile ? vb::DecoderLibrary().OpenFile(dir / "a.avi") : vb::DecoderLibrary().OpenMemory(avi);
        ASSERT_TRUE(loaded.clip) << loaded.error;
        ASSERT_TRUE(linked.clip) << linked.error;
        // Two passes and a bit, going back to the first frame once.
        for (int step = 0; step < 9; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            EXPECT_EQ(StateOf(*loaded.clip), StateOf(*linked.clip));
            if (step == 7)
                EXPECT_EQ(loaded.clip->Rewind(), linked.clip->Rewind());
            else
                EXPECT_EQ(loaded.clip->Next(), linked.clip->Next());
        }
        EXPECT_EQ(StateOf(*loaded.clip), StateOf(*linked.clip));
        EXPECT_EQ(loaded.clip->Repeats(), 2);
        EXPECT_EQ(loaded.clip->FramesPerPass(), 3);
        EXPECT_GT(loaded.clip->BytesRead(), 0);
    }

    const vb::ClipOpening notAClip = plugin.OpenMemory(Bytes{'n', 'o', 't', ' ', 'a', ' ', 'c', 'l', 'i', 'p'});
    EXPECT_FALSE(notAClip.clip);
    EXPECT_EQ(notAClip.error, "not an AVI file");
}

TEST(ClipPlugin, TheControlPlaysThroughThePluginOfItsPackageFolder)
{
    const std::string package = BuiltPackage();
    ASSERT_FALSE(package.empty()) << "KORRIN_PACKAGE_DIR names no package folder";
    LinkedDecoderAfterwards restore;
    vb::UseClipPluginOf(package);
    vbtest::TempDir dir;
    vbtest::CwdGuard cwd;
    vbtest::WriteFile(dir / "a.avi", ThreeFrameClip());
    vb::ChDir(dir.path());
    const auto linked = vb::DecoderLibrary().OpenMemory(ThreeFrameClip()).clip;

    vb::HeadlessToolkit tk;
    vb::Animation& clip = tk.Start<ClipWindow>().anmAVI;
    clip.Open("a.avi");
    clip.Play();
    tk.AdvanceClock(90);  // 12 frames a second: the second frame is due at 83 ms
    ASSERT_TRUE(linked->Next());
    EXPECT_EQ(clip.FrameIndex(), 1);
    const vb::Picture& frame = clip.Frame();
    ASSERT_FALSE(frame.IsEmpty());
    EXPECT_EQ(Bytes(frame.Rgba(), frame.Rgba() + linked->Rgba().size()), linked->Rgba());
    EXPECT_TRUE(Mapped(vb::ClipPluginPath(package)));
}

TEST(ClipPlugin, WithoutThePluginEveryClipFailsAndOneLineSaysWhy)
{
    LinkedDecoderAfterwards restore;
    vbtest::TempDir package;
    vb::UseClipPluginOf(package.path());
    vbtest::TempDir dir;
    vbtest::CwdGuard cwd;
    vbtest::WriteFile(dir / "a.avi", ThreeFrameClip());
    vbtest::WriteFile(dir / "b.avi", ThreeFrameClip());
    vb::ChDir(dir.path());

    vb::HeadlessToolkit tk;
    vb::Animation& clip = tk.Start<ClipWindow>().anmAVI;
    testing::internal::CaptureStderr();
    const struct {
        const char* file;
        int32_t error;
    } opens[] = {
        {"a.avi", vb::err::InvalidFileFormat},
        {"b.avi", vb::err::InvalidFileFormat},
        {"a.avi", vb::err::InvalidFileFormat},
        {"nothing.avi", vb::err::FileNotFound},
    };
    for (const auto& open : opens) {
        SCOPED_TRACE(open.file);
        try {
            clip.Open(open.file);
            ADD_FAILURE() << "the open went through";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number, open.error);
        }
        EXPECT_EQ(clip.OpenFile(), "");
        EXPECT_TRUE(clip.Area().IsEmpty());
    }
    EXPECT_THROW(vb::OpenClipMemory(ThreeFrameClip()), vb::ClipError);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "korrindemo: clips cannot be played: " + package.path() + "/clip_decoder.so is missing\n");
}

// Shared objects built beside this test that must not load as the plugin.
const std::string kNoEntry = KORRIN_STAND_IN_NO_ENTRY_PATH;
const std::string kOtherVersion = KORRIN_STAND_IN_OTHER_VERSION_PATH;
const std::string kNeedsGone = KORRIN_STAND_IN_NEEDS_GONE_PATH;

TEST(ClipPlugin, OnlyThisLaunchersPluginWhereThePackagePutItLoads)
{
    const std::string package = BuiltPackage();
    ASSERT_FALSE(package.empty()) << "KORRIN_PACKAGE_DIR names no package folder";
    const std::string built = vb::ClipPluginPath(package);
    // Puts something in the plugin's place of a new package folder.
    using Make = std::function<void(const std::string& folder, const std::string& plugin)>;
    const auto copy = [](const std::string& from) {
        return [from](const std::string&, const std::string& plugin) { fs::copy_file(from, plugin); };
    };
    const auto nothing = [](const std::string&, const std::string&) {};
    const struct {
        const char* what;
        Make make;
        // The reason, given the package folder and the plugin's path as the
        // loader is given them; "" when the plugin loads. With alsoSays, the
        // start of the reason, whose rest (the system's words) says that.
        std::function<std::string(const std::string& folder, const std::string& plugin)> why;
        const char* alsoSays = nullptr;
        // The folder is given to the loader through a symbolic link to it.
        bool throughLink = false;
    } cases[] = {
        {"a copy of the package's plugin", copy(built), [](auto&, auto&) { return std::string(); }},
        {"nothing", nothing, [](auto&, auto& plugin) { return plugin + " is missing"; }},
        {"a link to the package's plugin", [&](auto&, auto& plugin) { fs::create_symlink(built, plugin); },
         [&](auto&, auto& plugin) {
             return plugin + " is not where the package put it: a symbolic link leads to " + built;
         }},
        {"a link to a copy elsewhere in the package",
         [&](auto& folder, auto& plugin) {
             vbtest::MakeDir(folder + "/demo3");
             fs::copy_file(built, folder + "/demo3/clip_decoder.so");
             fs::create_symlink("demo3/clip_decoder.so", plugin);
         },
         [](auto& folder, auto& plugin) {
             return plugin + " is not where the package put it: a symbolic link leads to " + folder +
                    "/demo3/clip_decoder.so";
         }},
        {"a copy in a package folder reached through a link", copy(built),
         [](auto& folder, auto& plugin) {
             return plugin + " is not where the package put it: a symbolic link leads to " +
                    fs::canonical(folder).string() + "/clip_decoder.so";
         },
         nullptr, true},
        {"a link that leads nowhere", [](auto& folder, auto& plugin) { fs::create_symlink(folder + "/gone", plugin); },
         [](auto&, auto& plugin) { return plugin + " is missing"; }},
        {"a folder", [](auto&, auto& plugin) { vbtest::MakeDir(plugin); },
         [](auto&, auto& plugin) { return plugin + " is not a file"; }},
        {"a FIFO, which must not hold the loader",
         [](auto&, auto& plugin) { ASSERT_EQ(mkfifo(plugin.c_str(), 0644), 0); },
         [](auto&, auto& plugin) { return plugin + " is not a file"; }},
        {"a text file", [](auto&, auto& plugin) { vbtest::WriteFile(plugin, std::string("not a shared object\n")); },
         [](auto&, auto& plugin) { return plugin + " cannot be loaded: "; }, "clip_decoder.so"},
        {"a shared object without the entry", copy(kNoEntry),
         [](auto&, auto& plugin) { return plugin + " is not the launcher's clip plugin"; }},
        {"a plugin of another version", copy(kOtherVersion),
         [](auto&, auto& plugin) { return plugin + " was built for another version of the launcher"; }},
        {"a plugin whose library is missing", copy(kNeedsGone),
         [](auto&, auto& plugin) { return plugin + " cannot be loaded: "; }, "libclip_stand_in_gone.so"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vbtest::TempDir dir;
        const std::string real = dir / "package";
        vbtest::MakeDir(real);
        c.make(real, vb::ClipPluginPath(real));
        const std::string folder = c.throughLink ? dir / "link" : real;
        if (c.throughLink)
            fs::create_symlink(real, folder);
        const std::string why = c.why(folder, vb::ClipPluginPath(folder));
        try {
            const vb::ClipLibrary& library = vb::LoadClipPlugin(folder);
            EXPECT_EQ(why, "") << "it loaded";
            EXPECT_TRUE(library.OpenMemory(ThreeFrameClip()).clip);
        } catch (const vb::ClipError& e) {
            const std::string said = e.what();
            if (c.alsoSays) {
                EXPECT_EQ(said.substr(0, why.size()), why) << said;
                EXPECT_NE(said.find(c.alsoSays, why.size()), std::string::npos) << said;
            } else {
                EXPECT_EQ(said, why);
            }
        }
    }
}

}  // namespace
