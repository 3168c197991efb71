// The clip control on the headless toolkit: open, play on the virtual clock,
// repeat, close, Visible, failures, paths, and what the area shows.
#include "vb/clip.h"
#include "vb/headless.h"
#include "vb/vb.h"

#include "avi_write.h"
#include "vb_clip_test_support.h"
#include "vb_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using std::chrono::microseconds;

// A form holding one clip control and one timer; each time the timer fires it records the clip's
// current frame index in seenAtTimer, which lets a test see which frame was showing when a timer
// shared a moment with a frame.
class ClipWindow : public vb::Form {
public:
    ClipWindow() : Form("ClipWindow")
    {
        ClientWidth = 566;
        ClientHeight = 427;
        Timer1.Tick = [this] { seenAtTimer.push_back(anmAVI.FrameIndex()); };
    }

    // The control is 321 by 241, the size of three_, so that clip fills the area exactly, while
    // small_ and big_ fall short of it and overrun it.
    vb::Animation anmAVI{*this, "anmAVI", vb::Px(240, 88, 321, 241)};
    vb::Timer Timer1{*this, "Timer1"};
    std::vector<int64_t> seenAtTimer;
};

// A clip of our own writer: frames of palette indices and what they look
// like in RGBA.
struct TestClip {
    // Frame size in pixels; each entry of indices is one frame of width times height palette
    // indices.
    int width;
    int height;
    std::vector<Bytes> indices;
    Bytes palette = cliptest::RampPalette();

    // With scale 1 the clip runs at rate frames a second: rate 15 gives the 66'667 microsecond
    // period that the tests expect, and rate 10 gives 100'000.
    Bytes Avi(int rate, int scale = 1) const
    {
        return korrin::EncodeAvi8(width, height, rate, scale, indices, palette.data(), 256, true);
    }
    // The RGBA bytes the control's Frame and Area must hold when this frame is shown.
    Bytes Rgba(size_t frame) const { return cliptest::ThroughPalette(indices[frame], palette); }
};

// Each frame is built from a different third argument to MixedIndices (20, 21, ...).
TestClip MakeClip(int width, int height, int frames)
{
    TestClip clip{width, height, {}};
    for (int f = 0; f < frames; ++f)
        clip.indices.push_back(cliptest::MixedIndices(width, height, 20 + f));
    return clip;
}

// Copies width times height times 4 bytes out of the picture, and gives an empty vector for an
// empty picture, so an empty area can be compared like any other.
Bytes PictureBytes(const vb::Picture& picture)
{
    if (picture.IsEmpty())
        return {};
    return Bytes(picture.Rgba(), picture.Rgba() + static_cast<size_t>(picture.Width()) * picture.Height() * 4);
}

// Members are built in the order declared: tk_ must come before window_, since window_ binds to
// the form that tk_.Start creates.
class ClipControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sets the decoder before any Open in the tests.
        vb::UseClipLibrary(vb::DecoderLibrary());
        vbtest::WriteFile(dir_ / "a.avi", three_.Avi(15));
        vbtest::WriteFile(dir_ / "ten.avi", three_.Avi(10));
        vbtest::WriteFile(dir_ / "small.avi", small_.Avi(15));
        vbtest::WriteFile(dir_ / "big.avi", big_.Avi(15));
        vbtest::WriteFile(dir_ / "Sub/Clip.avi", three_.Avi(15));
        // Bad inputs for the failure test: a text file, a clip cut off after 300 bytes, and a
        // folder whose name ends in .avi.
        vbtest::WriteFile(dir_ / "text.avi", std::string("not a clip at all"));
        const Bytes whole = three_.Avi(15);
        vbtest::WriteFile(dir_ / "cut.avi", Bytes(whole.begin(), whole.begin() + 300));
        vbtest::MakeDir(dir_ / "folder.avi");
        // Makes every relative name that the tests pass to Open resolve inside the temporary
        // folder.
        vb::ChDir(dir_.path());
    }

    vb::Animation& Clip() { return window_.anmAVI; }

    vbtest::TempDir dir_;
    vbtest::CwdGuard cwd_;
    TestClip three_ = MakeClip(321, 241, 3);
    TestClip small_ = MakeClip(100, 50, 2);
    TestClip big_ = MakeClip(400, 300, 2);
    vb::HeadlessToolkit tk_;
    ClipWindow& window_ = tk_.Start<ClipWindow>();
};

TEST_F(ClipControlTest, OpenShowsTheFirstFrameAndWaitsForPlay)
{
    Clip().Open("a.avi");
    EXPECT_EQ(Clip().OpenFile(), "a.avi");
    EXPECT_EQ(Clip().FrameIndex(), 0);
    // 1'000'000 / 15 is 66'666.7 microseconds, kept as 66'667.
    EXPECT_EQ(Clip().FramePeriod(), microseconds(66'667));
    EXPECT_FALSE(Clip().Playing());
    EXPECT_EQ(PictureBytes(Clip().Frame()), three_.Rgba(0));
    EXPECT_EQ(PictureBytes(Clip().Area()), three_.Rgba(0));
    // Without Play, the clock can move on while the first frame stays.
    tk_.AdvanceClock(1000);
    EXPECT_EQ(Clip().FrameIndex(), 0);
}

// Frame k falls due at k times 66'667 microseconds, so frame 1 at 66.667 ms is shown at 67, frame
// 2 at 133.334 at 134, and the repeat of frame 0 at 200.001 at 201.
TEST_F(ClipControlTest, PlayShowsAFrameEachPeriodOfTheClipsRateAndRepeats)
{
    Clip().Open("a.avi");
    Clip().Play();
    // 15 frames a second: frames are due at 66.667 ms steps, shown at the
    // millisecond that reaches them.
    const struct {
        int64_t at;
        int64_t frame;
        int64_t repeats;
    } steps[] = {{66, 0, 0}, {67, 1, 0}, {133, 1, 0}, {134, 2, 0}, {200, 2, 0}, {201, 0, 1}, {267, 1, 1}, {400, 2, 1}, {401, 0, 2}};
    for (const auto& step : steps) {
        // Moves the clock by the difference, so that each step lands at its own time counted from
        // the start.
        tk_.AdvanceClock(step.at - tk_.Now());
        SCOPED_TRACE("at " + std::to_string(step.at) + " ms");
        EXPECT_EQ(Clip().FrameIndex(), step.frame);
        EXPECT_EQ(Clip().Repeats(), step.repeats);
        EXPECT_EQ(PictureBytes(Clip().Frame()), three_.Rgba(static_cast<size_t>(step.frame)));
        EXPECT_EQ(PictureBytes(Clip().Area()), three_.Rgba(static_cast<size_t>(step.frame)));
    }
}

// With an exact 100 ms period, 10'000 ms is 100 frames: 100 / 3 is 33 repeats with 1 left over, so
// frame 1 is showing; any drift would shift these.
TEST_F(ClipControlTest, ALongPlayKeepsTheClipsRateWithoutDrifting)
{
    Clip().Open("ten.avi");
    Clip().Play();
    tk_.AdvanceClock(10'000);  // 100 frames of 100 ms
    EXPECT_EQ(Clip().Repeats(), 33);
    EXPECT_EQ(Clip().FrameIndex(), 1);
    EXPECT_TRUE(Clip().Playing());
}

// A second Play goes back to frame 0 and times from that moment, so frame 1 comes 100 ms later and
// not at 99 ms.
TEST_F(ClipControlTest, PlayingAgainStartsFromTheFirstFrame)
{
    Clip().Open("ten.avi");
    Clip().Play();
    tk_.AdvanceClock(150);
    ASSERT_EQ(Clip().FrameIndex(), 1);
    Clip().Play();
    EXPECT_EQ(Clip().FrameIndex(), 0);
    EXPECT_EQ(PictureBytes(Clip().Frame()), three_.Rgba(0));
    tk_.AdvanceClock(99);
    EXPECT_EQ(Clip().FrameIndex(), 0);
    tk_.AdvanceClock(1);
    EXPECT_EQ(Clip().FrameIndex(), 1);
}

// Once the clip is closed, FrameIndex is -1 and Play raises InvalidCall.
TEST_F(ClipControlTest, CloseEmptiesTheAreaStopsTheClockAndLeavesNothingToPlay)
{
    Clip().Open("a.avi");
    Clip().Play();
    tk_.AdvanceClock(100);
    Clip().Close();
    EXPECT_EQ(Clip().OpenFile(), "");
    EXPECT_FALSE(Clip().Playing());
    EXPECT_TRUE(Clip().Frame().IsEmpty());
    EXPECT_TRUE(Clip().Area().IsEmpty());
    EXPECT_EQ(Clip().FrameIndex(), -1);
    tk_.AdvanceClock(1000);
    EXPECT_TRUE(Clip().Area().IsEmpty());
    try {
        Clip().Play();
        FAIL() << "Play with no clip open went through";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number, vb::err::InvalidCall);
    }
    Clip().Close();  // closing twice is harmless
}

TEST_F(ClipControlTest, AClipThatCannotBeOpenedRaisesAndLeavesTheAreaEmpty)
{
    const struct {
        const char* file;
        int32_t error;
    } cases[] = {
        {"nothing.avi", vb::err::FileNotFound},
        {"folder.avi", vb::err::FileNotFound},
        {"text.avi", vb::err::InvalidFileFormat},
        {"cut.avi", vb::err::InvalidFileFormat},
    };
    // A good clip is opened and playing first, so each case also checks that a failed Open closes
    // what was there and stops it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Clip().Open("a.avi");
        Clip().Play();
        try {
            Clip().Open(c.file);
            ADD_FAILURE() << "the open went through";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number, c.error);
        }
        EXPECT_EQ(Clip().OpenFile(), "");
        EXPECT_FALSE(Clip().Playing());
        EXPECT_TRUE(Clip().Area().IsEmpty());
        tk_.AdvanceClock(500);
        EXPECT_TRUE(Clip().Area().IsEmpty());
        EXPECT_THROW(Clip().Play(), vb::Error);
    }
}

// A clip in a codec the control does not play is refused like any bad clip,
// and one line on standard error names it and its codec; opening it again
// does not say it again. Other bad clips say nothing.
TEST_F(ClipControlTest, AClipInAnotherCodecIsRefusedWithOneLine)
{
    if (!cliptest::HaveFfmpeg())
        GTEST_SKIP() << "the ffmpeg command is not installed";
    ASSERT_TRUE(cliptest::FfmpegMake("-f lavfi -i testsrc=size=64x48:rate=10 -frames:v 2 -c:v mjpeg", dir_ / "m.avi"));
    // Opens the codec clip twice and then a text file, to check that the message comes once and
    // only for the codec clip.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i) {
        try {
            Clip().Open("m.avi");
            ADD_FAILURE() << "the open went through";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number, vb::err::InvalidFileFormat);
        }
    }
    EXPECT_THROW(Clip().Open("text.avi"), vb::Error);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "korrindemo: m.avi: the clip's video is mjpeg, " + std::string(vb::kNotAClipCodec) +
                        " (RLE, Video-1, Cinepak or uncompressed)\n");
    EXPECT_TRUE(Clip().Area().IsEmpty());
}

// Step returns false when its action raised; the Play after the failed Open raises InvalidCall,
// which is left in vb::Err.
TEST_F(ClipControlTest, AFailedOpenUnderSkipModeIsPassedOverAsTheGridDoes)
{
    vb::SkipMode skip;
    EXPECT_FALSE(skip.Step([&] { Clip().Open("text.avi"); }));
    EXPECT_FALSE(skip.Step([&] { Clip().Play(); }));
    EXPECT_EQ(vb::Err.Number, vb::err::InvalidCall);
    EXPECT_TRUE(Clip().Area().IsEmpty());
}

// Backslashes and any letter case find the file as it is stored, and OpenFile gives that stored
// spelling with forward slashes, for relative and absolute names alike.
TEST_F(ClipControlTest, FileNamesAreWindowsPathsFromTheCurrentFolder)
{
    Clip().Open("SUB\\clip.AVI");
    EXPECT_EQ(Clip().OpenFile(), "Sub/Clip.avi");
    Clip().Open(dir_.path() + "\\sub\\CLIP.avi");
    EXPECT_EQ(Clip().OpenFile(), dir_ / "Sub/Clip.avi");
    vb::ChDir("Sub");
    Clip().Open("clip.avi");
    EXPECT_EQ(PictureBytes(Clip().Frame()), three_.Rgba(0));
}

// FailNext affects only the next AnimationOpen, so the second Open goes through.
TEST_F(ClipControlTest, ATestCanMakeTheNextOpenFail)
{
    tk_.FailNext(vb::Service::AnimationOpen, vb::err::PermissionDenied);
    try {
        Clip().Open("a.avi");
        FAIL() << "the open went through";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number, vb::err::PermissionDenied);
    }
    Clip().Open("a.avi");
    EXPECT_EQ(Clip().FrameIndex(), 0);
}

// Area always has the control's size and shows the frame from its top-left corner: the 100 by 50
// frame leaves a low byte of 0 beyond it, and the 400 by 300 frame is cut at 321 by 241.
TEST_F(ClipControlTest, TheAreaShowsTheFrameAtItsTopLeftCutAtItsEdges)
{
    Clip().Open("small.avi");
    vb::Picture area = Clip().Area();
    ASSERT_EQ(area.Width(), 321);
    ASSERT_EQ(area.Height(), 241);
    EXPECT_EQ(area.PixelAt(0, 0), Clip().Frame().PixelAt(0, 0));
    EXPECT_EQ(area.PixelAt(99, 49), Clip().Frame().PixelAt(99, 49));
    EXPECT_EQ(area.PixelAt(100, 0) & 0xFF, 0u) << "beside the frame the window shows through";
    EXPECT_EQ(area.PixelAt(0, 50) & 0xFF, 0u);
    EXPECT_EQ(area.PixelAt(320, 240) & 0xFF, 0u);

    Clip().Open("big.avi");
    area = Clip().Area();
    ASSERT_EQ(area.Width(), 321);
    ASSERT_EQ(area.Height(), 241);
    EXPECT_EQ(Clip().Frame().Width(), 400);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{320, 0}, std::pair{0, 240}, std::pair{320, 240}})
        EXPECT_EQ(area.PixelAt(x, y), Clip().Frame().PixelAt(x, y)) << x << ", " << y;

    // Narrowing the control narrows the area; at width 0 the area is empty while the frame stays.
    Clip().Width = 50;
    EXPECT_EQ(Clip().Area().Width(), 50);
    EXPECT_EQ(Clip().Area().PixelAt(49, 240), Clip().Frame().PixelAt(49, 240));
    Clip().Width = 0;
    EXPECT_TRUE(Clip().Area().IsEmpty());
    EXPECT_FALSE(Clip().Frame().IsEmpty());
}

// Hiding the control does not stop the clock from moving the clip on.
TEST_F(ClipControlTest, HidingTheControlKeepsTheClipPlaying)
{
    Clip().Visible = false;
    Clip().Open("ten.avi");
    Clip().Play();
    tk_.AdvanceClock(100);
    EXPECT_EQ(Clip().FrameIndex(), 1);
    Clip().Visible = true;
    tk_.AdvanceClock(100);
    EXPECT_EQ(Clip().FrameIndex(), 2);
    EXPECT_TRUE(Clip().Playing());
}

// Timer and frames both run every 100 ms; because the timer fires first at each shared moment, it
// sees frames 0, 1 and 2, and after 300 ms the 3-frame clip is back at 0.
TEST_F(ClipControlTest, ATimerDueAtTheSameTimeAsAFrameFiresFirst)
{
    Clip().Open("ten.avi");
    Clip().Play();
    window_.Timer1.Interval = 100;
    tk_.AdvanceClock(300);
    EXPECT_EQ(window_.seenAtTimer, (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(Clip().FrameIndex(), 0);
}

// Closing the window unloads it, and that closes its clip; a clock moving on afterwards shows
// nothing.
TEST_F(ClipControlTest, UnloadingTheWindowClosesItsClip)
{
    Clip().Open("a.avi");
    Clip().Play();
    tk_.AdvanceClock(100);
    EXPECT_TRUE(tk_.CloseBox(window_));
    EXPECT_EQ(Clip().OpenFile(), "");
    EXPECT_FALSE(Clip().Playing());
    tk_.AdvanceClock(1000);
    EXPECT_TRUE(Clip().Area().IsEmpty());
}

// A window opened modally over the first, with a clip of its own that is
// still playing when the window closes and goes.
class ClipChild : public vb::Form {
public:
    ClipChild() : Form("ClipChild") {}
    vb::Animation anmAVI{*this, "anmAVI", vb::Px(0, 0, 321, 241)};
};

// ShowModal runs the OnModal callback on the child; 70 ms passes the 66.667 ms when frame 1 falls
// due, and the child is then unloaded while still playing.
TEST_F(ClipControlTest, AClipPlayingInAWindowThatGoesIsForgotten)
{
    bool played = false;
    tk_.OnModal<ClipChild>([&](ClipChild& child) {
        child.anmAVI.Open("a.avi");
        child.anmAVI.Play();
        tk_.AdvanceClock(70);
        played = child.anmAVI.FrameIndex() == 1;
        child.Unload();
    });
    vb::ShowModal<ClipChild>();
    EXPECT_TRUE(played);
    tk_.AdvanceClock(1000);  // the child's control is gone: nothing may reach it
    // Moving the clock after the child has gone must not end the toolkit.
    EXPECT_FALSE(tk_.Ended());
}

// ------------------------------------------------------------ clips made by ffmpeg

TEST_F(ClipControlTest, AClipMadeByFfmpegPlaysItsFramesAtItsRate)
{
    // At 12 frames a second the period is 83'333 microseconds; each 84 ms step reaches the next
    // frame, whose time is f times 83.333 ms, and stays short of the one after it, so frames 0 to
    // 5 are shown in turn and wrap over the 4 decoded frames as f % 4.
    if (!cliptest::HaveFfmpeg())
        GTEST_SKIP() << "the ffmpeg command is not installed";
    const std::string path = dir_ / "made.avi";
    ASSERT_TRUE(cliptest::FfmpegMake("-f lavfi -i testsrc=size=320x240:rate=12 -frames:v 4 -c:v msvideo1", path));
    const Bytes frames = cliptest::FfmpegDecode(path);
    Clip().Open("made.avi");
    const size_t frameBytes = static_cast<size_t>(Clip().Frame().Width()) * Clip().Frame().Height() * 4;
    // FfmpegDecode returns the 4 frames back to back in RGBA, and each is compared with what the
    // control shows.
    ASSERT_EQ(frames.size(), frameBytes * 4);
    EXPECT_EQ(Clip().FramePeriod(), microseconds(83'333));
    Clip().Play();
    for (size_t f = 0; f < 6; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const size_t at = (f % 4) * frameBytes;
        EXPECT_TRUE(PictureBytes(Clip().Frame()) == Bytes(frames.begin() + at, frames.begin() + at + frameBytes));
        tk_.AdvanceClock(84);
    }
}

}  // namespace
