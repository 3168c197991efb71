// The clip player: its background thread gives the frames the decoder gives,
// in order, runs only while the clip plays and not once the clip's frames are
// kept, and a restart shows the first frame at the next step.
#include "vb/clip_player.h"

#include "vb/clip.h"
#include "vb/clip_plugin.h"

#include "avi_write.h"
#include "thread_count.h"
#include "vb_clip_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using launchertest::Threads;
using launchertest::ThreadsOnceSettled;
using vb::ClipPlayer;

// A clip of `frames` frames; 1024 x 1024 frames are too many to keep past 8.
Bytes Clip(int side, int frames)
{
    std::vector<Bytes> indices;
    for (int f = 0; f < frames; ++f)
        indices.push_back(cliptest::MixedIndices(side, side, 30 + f));
    const Bytes palette = cliptest::RampPalette();
    return korrin::EncodeAvi8(side, side, 15, 1, indices, palette.data(), 256, true);
}

// The clip through the decoder linked into the test, as the plugin gives it.
std::unique_ptr<vb::Clip> OpenClip(Bytes bytes)
{
    vb::ClipOpening opening = vb::DecoderLibrary().OpenMemory(std::move(bytes));
    if (!opening.clip)
        throw vb::ClipError(opening.error);
    return std::move(opening.clip);
}

// Steps until a frame shows; the thread is given up to ten seconds.
ClipPlayer::Step StepToNextFrame(ClipPlayer& player)
{
    for (int tries = 0; tries < 10'000; ++tries) {
        const ClipPlayer::Step step = player.Advance();
        if (step != ClipPlayer::Step::NotReady)
            return step;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "no frame was made ready";
    return ClipPlayer::Step::Ended;
}

struct Shown {
    Bytes rgba;
    int64_t index;
    int64_t repeats;
    bool operator==(const Shown&) const = default;
};

std::vector<Shown> Play(ClipPlayer& player, int steps)
{
    std::vector<Shown> out{{player.Shown().rgba, player.Shown().index, player.Shown().repeats}};
    player.Play();
    for (int s = 0; s < steps; ++s) {
        EXPECT_EQ(StepToNextFrame(player), ClipPlayer::Step::Shown);
        out.push_back({player.Shown().rgba, player.Shown().index, player.Shown().repeats});
    }
    return out;
}

TEST(ClipPlayer, TheThreadGivesTheFramesInOrderAsTheClockWouldStepThem)
{
    const struct {
        const char* name;
        Bytes clip;
        int frames;
    } cases[] = {
        {"kept after its first pass", Clip(64, 5), 5},
        {"too long to keep", Clip(1024, 9), 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClipPlayer inlinePlayer(OpenClip(c.clip), ClipPlayer::Mode::Inline);
        ClipPlayer background(OpenClip(c.clip), ClipPlayer::Mode::Background);
        const int steps = 2 * c.frames + 2;
        const std::vector<Shown> want = Play(inlinePlayer, steps);
        EXPECT_EQ(want.back().repeats, 2);
        EXPECT_TRUE(Play(background, steps) == want);
    }
}

TEST(ClipPlayer, TheThreadRunsOnlyWhileTheClipPlaysAndNotOnceItsFramesAreKept)
{
    const int idle = Threads();
    {
        ClipPlayer player(OpenClip(Clip(1024, 9)), ClipPlayer::Mode::Background);
        EXPECT_EQ(Threads(), idle) << "opened, not playing";
        player.Play();
        EXPECT_EQ(Threads(), idle + 1) << "playing";
        StepToNextFrame(player);
        player.Pause();
        EXPECT_EQ(ThreadsOnceSettled(idle), idle) << "paused";
        player.Play();
        EXPECT_EQ(ThreadsOnceSettled(idle + 1), idle + 1) << "playing again";
    }
    EXPECT_EQ(ThreadsOnceSettled(idle), idle) << "closed while playing";

    ClipPlayer kept(OpenClip(Clip(64, 3)), ClipPlayer::Mode::Background);
    kept.Play();
    for (int s = 0; s < 3; ++s)
        StepToNextFrame(kept);
    EXPECT_EQ(kept.Shown().repeats, 1);
    EXPECT_EQ(ThreadsOnceSettled(idle), idle) << "every frame kept";
    StepToNextFrame(kept);
    EXPECT_EQ(kept.Shown().index, 1);
    EXPECT_EQ(ThreadsOnceSettled(idle), idle);
}

TEST(ClipPlayer, ARestartShowsTheFirstFrameAtTheNextStep)
{
    const Bytes clip = Clip(1024, 9);
    ClipPlayer player(OpenClip(clip), ClipPlayer::Mode::Background);
    const Bytes first = player.Shown().rgba;
    player.Play();
    for (int s = 0; s < 3; ++s)
        StepToNextFrame(player);
    ASSERT_EQ(player.Shown().index, 3);
    EXPECT_FALSE(player.Restart()) << "the first frame is not shown at once";
    EXPECT_EQ(player.Shown().index, 3);
    EXPECT_EQ(StepToNextFrame(player), ClipPlayer::Step::Shown);
    EXPECT_EQ(player.Shown().index, 0);
    EXPECT_TRUE(player.Shown().rgba == first);
    EXPECT_EQ(StepToNextFrame(player), ClipPlayer::Step::Shown);
    EXPECT_EQ(player.Shown().index, 1);
}

TEST(ClipPlayer, ARestartWhilePausedAsTheFramesBecameKeptStillShowsTheFirstFrame)
{
    ClipPlayer player(OpenClip(Clip(64, 3)), ClipPlayer::Mode::Background);
    player.Play();
    StepToNextFrame(player);
    StepToNextFrame(player);
    ASSERT_EQ(player.Shown().index, 2);
    // The thread goes on to the pass's end, where every frame is kept (a
    // frame of 64 x 64 takes it well under a millisecond).
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    player.Pause();
    EXPECT_FALSE(player.Restart());
    player.Play();
    EXPECT_EQ(StepToNextFrame(player), ClipPlayer::Step::Shown);
    EXPECT_EQ(player.Shown().index, 0);
    EXPECT_EQ(StepToNextFrame(player), ClipPlayer::Step::Shown);
    EXPECT_EQ(player.Shown().index, 1);
}

// A clip whose next frame takes until the test lets it go, as a large frame
// of a slow codec would; it says when it is freed.
class HeldClip : public vb::Clip {
public:
    struct Latch {
        std::mutex mutex;
        std::condition_variable changed;
        bool decoding = false;
        bool released = false;
        std::atomic<bool> freed = false;
    };
    explicit HeldClip(std::shared_ptr<Latch> latch) : latch_(std::move(latch)) {}
    ~HeldClip() override { latch_->freed = true; }

    int Width() const override { return 1; }
    int Height() const override { return 1; }
    const std::vector<uint8_t>& Rgba() const override { return rgba_; }
    std::chrono::microseconds FrameDuration() const override { return std::chrono::milliseconds(100); }
    int64_t FrameIndex() const override { return index_; }
    int64_t Repeats() const override { return 0; }
    int64_t FramesPerPass() const override { return 0; }
    int64_t BytesRead() const override { return 0; }
    bool FramesKept() const override { return false; }
    bool Next() override
    {
        std::unique_lock lock(latch_->mutex);
        latch_->decoding = true;
        latch_->changed.notify_all();
        latch_->changed.wait(lock, [&] { return latch_->released; });
        ++index_;
        return true;
    }
    bool Rewind() override { return true; }
    void Interrupt() override {}  // a decode in progress does not read

private:
    std::shared_ptr<Latch> latch_;
    std::vector<uint8_t> rgba_ = std::vector<uint8_t>(4, 255);
    int64_t index_ = 0;
};

// The player goes while its thread is in the middle of a frame: it returns
// without waiting for the frame, and the thread frees the clip once done.
TEST(ClipPlayer, GoingNeverWaitsForAFrameBeingDecoded)
{
    auto latch = std::make_shared<HeldClip::Latch>();
    auto player = std::make_unique<ClipPlayer>(std::make_unique<HeldClip>(latch), ClipPlayer::Mode::Background);
    player->Play();
    {
        std::unique_lock lock(latch->mutex);
        ASSERT_TRUE(latch->changed.wait_for(lock, std::chrono::seconds(10), [&] { return latch->decoding; }))
            << "the thread did not start on a frame";
    }
    auto going = std::async(std::launch::async, [&] { player.reset(); });
    const bool returned = going.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the player waited for the frame";
    EXPECT_FALSE(latch->freed) << "the clip went while its frame was being decoded";
    {
        std::lock_guard lock(latch->mutex);
        latch->released = true;
    }
    latch->changed.notify_all();
    going.wait();
    for (int i = 0; i < 1000 && !latch->freed; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(latch->freed) << "the thread did not free the clip";
}

}  // namespace
