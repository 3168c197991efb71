// The 3D demonstration listened to: the window on the headless toolkit over
// the real sound layer on OpenAL Soft's loopback device, its output measured
// per channel. Source 1's file is silence and source 2's a steady tone, so a
// set of two lets source 2 be heard alone where the window puts it: to the
// right at its start angle 32, to the left a half turn (64 ticks) later.
#include "demo3.h"
#include "main_form.h"
#include "module1.h"

#include "demo3_test_support.h"
#include "ds/backend.h"
#include "ds/openal/backend.h"
#include "vb/headless.h"
#include "vb/vb.h"
#include "vb_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace demo3test;

// The sample rate of the tone files, and also Listen's frame counts: kRate / 10 is 4410 frames (a
// tenth of a second) to settle, and kRate / 2 is 22050 frames to measure.
constexpr int kRate = 44100;

// One second of a 441 Hz sine at half of full scale: 100 samples a period,
// so it loops without a seam.
Bytes Tone()
{
    // The loop writes kRate samples, which is one second. At 441 Hz a period is 44100 / 441 = 100
    // samples, so the buffer holds 441 whole periods and ends where it began.
    Bytes bytes;
    for (int i = 0; i < kRate; ++i) {
        // At i = 25 the sine is exactly 1, so v is 0.5 and the sample is lrint(16383.5) = 16384,
        // well inside int16_t.
        const double v = 0.5 * std::sin(2.0 * M_PI * 441.0 * i / kRate);
        Put16(bytes, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(v * 32767.0))));
    }
    return bytes;
}

// Filled in by Listen: the RMS level of each channel over the measured render, and the largest
// absolute sample in either channel.
struct Levels {
    double left = 0;
    double right = 0;
    double peak = 0;
    // The power of both channels together, in dB. The 1e-30 floor turns silence into -300 dB
    // instead of minus infinity. For example, left = right = 0.1 gives 10 * log10(0.02), about
    // -17.0 dB.
    double TotalDb() const { return 10.0 * std::log10(std::max(left * left + right * right, 1e-30)); }
    // Floored at -120 dB a side, where a channel is silent.
    double RightOverLeftDb() const { return 20.0 * std::log10(std::max(right, 1e-6) / std::max(left, 1e-6)); }
};

// Renders a while to let the mixer settle on what was just set, then
// measures half a second.
Levels Listen(const char* what)
{
    // Both renders go into this one vector. The sums below count mix.size() / 2 frames, so they
    // measure whatever interleaved stereo samples mix holds after the second call.
    std::vector<float> mix;
    // These are EXPECT rather than ASSERT because gtest's ASSERT macros return void, which a
    // function returning Levels cannot do. A failed render is reported and the measuring goes on.
    EXPECT_TRUE(ds::openal::RenderLoopback(kRate / 10, mix));
    EXPECT_TRUE(ds::openal::RenderLoopback(kRate / 2, mix));
    Levels levels;
    // Samples alternate left and right: even indices are the left channel and odd indices the
    // right.
    const size_t frames = mix.size() / 2;
    for (size_t i = 0; i < frames; ++i) {
        levels.left += double(mix[2 * i]) * mix[2 * i];
        levels.right += double(mix[2 * i + 1]) * mix[2 * i + 1];
        levels.peak = std::max({levels.peak, std::fabs(double(mix[2 * i])), std::fabs(double(mix[2 * i + 1]))});
    }
    // Mean square becomes RMS. max(frames, 1) keeps an empty render from dividing by zero, and
    // both levels then stay at 0.
    levels.left = std::sqrt(levels.left / std::max<size_t>(frames, 1));
    levels.right = std::sqrt(levels.right / std::max<size_t>(frames, 1));
    std::printf("  %-34s left %.4f  right %.4f  (right %+6.1f dB, total %6.1f dB)\n", what, levels.left,
                levels.right, levels.RightOverLeftDb(), levels.TotalDb());
    return levels;
}

// Members are built in declaration order. root must stay above appDir and driveC, which are made
// from it, and driveC must stay above drive, which takes its value.
class Demo3ListenTest : public ::testing::Test {
protected:
    // drive points KORRIN_DRIVE_C at the temporary drive folder, and voices gives the
    // hardware-voices variable no value. Both guards restore the variables when the fixture is
    // destroyed.
    Demo3ListenTest()
        : appDir(root / "Korrin Demo"), driveC(root / "drive c"), drive("KORRIN_DRIVE_C", driveC),
          voices(ds::openal::kHardwareVoicesVariable, std::nullopt)
    {
    }

    void SetUp() override
    {
        vbtest::MakeDir(driveC + "/Program Files/korrindemo");
        const Bytes tone = Tone();
        // Source 1's file is as long as the tone but all zero, so it loops silence. In a set of
        // two, only source 2 sounds.
        vbtest::WriteFile(appDir + "/demo3/demo3a.wav", CanonicalWave(1, kRate, 16, Bytes(tone.size(), 0)));
        // The other three files carry the tone, so a set of three or four has two or three
        // sounding sources.
        for (const char* name : {"demo3b.wav", "demo3c.wav", "demo3d.wav"})
            vbtest::WriteFile(appDir + "/demo3/" + name, CanonicalWave(1, kRate, 16, tone));
        savedAppPath = vb::App.Path;
        vb::App.Path = appDir;
        // The loopback backend is installed before any window starts, so the Main that Visit
        // starts opens its sound service on it; Visit checks this through DSStatus 1.
        ds::InstallBackend(ds::openal::MakeLoopbackBackend());
    }

    void TearDown() override
    {
        // The toolkit and its windows go first, while the backend is still installed. Then the
        // program's globals are emptied so the next test starts with none, and the backend is
        // removed last.
        tk.reset();
        gPrimaryBuffer = nullptr;
        gListener = nullptr;
        gDirectSound = nullptr;
        ds::InstallBackend(nullptr);
        vb::App.Path = savedAppPath;
    }

    void Visit(const std::function<void(Demo3&)>& body)
    {
        // The old toolkit is destroyed before a new one is made, so two runs of the program never
        // exist at the same time.
        tk.reset();
        tk = std::make_unique<vb::HeadlessToolkit>();
        Main& main = tk->Start<Main>();
        ASSERT_EQ(main.DSStatus, 1) << "the loopback device opens";
        bool opened = false;
        // The body runs when Demo3 opens modally. Afterwards the window is left by "&Main", unless
        // the body already closed it or ended the program.
        tk->OnModal<Demo3>([&](Demo3& demo) {
            opened = true;
            body(demo);
            if (demo.IsLoaded() && !tk->Ended()) {
                EXPECT_TRUE(tk->Click(demo.cmdMain));
            }
        });
        EXPECT_TRUE(tk->Click(main.cmdDemo3));
        EXPECT_TRUE(opened);
        EXPECT_TRUE(tk->MessageBoxes().empty());
    }

    vbtest::CwdGuard cwd;
    vbtest::TempDir root;
    std::string appDir;
    std::string driveC;
    vbtest::EnvGuard drive;
    vbtest::EnvGuard voices;
    std::string savedAppPath;
    std::unique_ptr<vb::HeadlessToolkit> tk;
};

TEST_F(Demo3ListenTest, SourceTwoIsHeardOnTheRightAtItsStartAndOnTheLeftHalfATurnLater)
{
    Visit([&](Demo3& demo) {
        ASSERT_TRUE(tk->Click(demo.cmdHW2));
        ASSERT_EQ(demo.LoadStatus(2), 1);
        ASSERT_EQ(demo.Angle(2), 32);
        const Levels start = Listen("hardware, angle 32");
        EXPECT_GT(start.right, 0.01) << "it plays";
        EXPECT_GT(start.RightOverLeftDb(), 20.0);

        ASSERT_TRUE(tk->Click(demo.cmdMove));
        // 64 ticks of 50 ms move the angle from 32 to 96, which is half of the 128-tick turn.
        tk->AdvanceClock(64 * 50);
        ASSERT_EQ(demo.Angle(2), 96);
        // Stopping the rotation leaves the buffers where the last tick put them, and that tick
        // placed them at the angle before its increment, 95. UpdatePositions then sends 96.
        ASSERT_TRUE(tk->Click(demo.cmdMove));
        demo.UpdatePositions();  // what the next tick does first
        const Levels half = Listen("hardware, angle 96");
        EXPECT_GT(half.left, 0.01);
        EXPECT_LT(half.RightOverLeftDb(), -20.0);
        // The same distance: the same loudness on the other side.
        EXPECT_NEAR(half.TotalDb(), start.TotalDb(), 0.5);

        // Straight ahead (angle 0 after another 32 ticks) both sides carry it.
        demo.Angle(2) = 0;
        // Assigning through the Angle reference moves nothing by itself; UpdatePositions sends the
        // new point to the buffer.
        demo.UpdatePositions();
        const Levels ahead = Listen("hardware, angle 0");
        EXPECT_NEAR(ahead.RightOverLeftDb(), 0.0, 1.0);
    });
}

TEST_F(Demo3ListenTest, StereoModeMakesBothChannelsEqualAndThreeDModeBringsThePlaceBack)
{
    Visit([&](Demo3& demo) {
        ASSERT_TRUE(tk->Click(demo.cmdHW2));
        ASSERT_TRUE(tk->Click(demo.cmd3D));
        const Levels stereo = Listen("hardware, stereo mode");
        EXPECT_GT(stereo.left, 0.01);
        EXPECT_NEAR(stereo.RightOverLeftDb(), 0.0, 0.2);
        ASSERT_TRUE(tk->Click(demo.cmd3D));
        EXPECT_GT(Listen("hardware, 3D mode again").RightOverLeftDb(), 20.0);

        // Pressing cmdSW2 while the hardware set plays stops that set and starts the software
        // row's set of two. The mode is back in 3D at this point, so cmd3D is clicked once more to
        // reach stereo.
        ASSERT_TRUE(tk->Click(demo.cmdSW2));
        ASSERT_TRUE(tk->Click(demo.cmd3D));
        const Levels softStereo = Listen("software, stereo mode");
        // The lower floor allows for the software row playing about 7 dB under the hardware row.
        EXPECT_GT(softStereo.left, 0.005);
        EXPECT_NEAR(softStereo.RightOverLeftDb(), 0.0, 0.2);
    });
}

TEST_F(Demo3ListenTest, MuteSilencesTheOutputAndUnMuteBringsItBack)
{
    Visit([&](Demo3& demo) {
        ASSERT_TRUE(tk->Click(demo.cmdSW4));
        const Levels playing = Listen("software, four sources");
        EXPECT_GT(playing.left, 0.01);
        ASSERT_TRUE(tk->Click(demo.cmdMute));
        const Levels muted = Listen("muted");
        EXPECT_LT(muted.peak, 1e-6);
        ASSERT_TRUE(tk->Click(demo.cmdMute));
        EXPECT_NEAR(Listen("un-muted").TotalDb(), playing.TotalDb(), 0.5);
    });
}

TEST_F(Demo3ListenTest, TheSoftwareRowPlaysSevenDecibelsBelowTheHardwareRow)
{
    struct Case {
        const char* name;
        int level;
        bool stereo;
    };
    for (const Case& c : {Case{"level 0, 3D", 0, false}, Case{"level 20, 3D", 20, false},
                          Case{"level 0, stereo mode", 0, true}}) {
        SCOPED_TRACE(c.name);
        Visit([&](Demo3& demo) {
            // The bar starts at 0, and dragging it to the value it already has gives no change, so
            // level 0 skips the drag.
            if (c.level != 0) {
                ASSERT_TRUE(tk->DragThumb(demo.volScroll, c.level));
            }
            if (c.stereo) {
                ASSERT_TRUE(tk->Click(demo.cmd3D));
            }
            ASSERT_TRUE(tk->Click(demo.cmdHW2));
            const Levels hardware = Listen((std::string(c.name) + ", hardware").c_str());
            ASSERT_TRUE(tk->Click(demo.cmdSW2));
            const Levels software = Listen((std::string(c.name) + ", software").c_str());
            // Hardware buffers play at volume 0 and software ones at -700. DirectSound volume is
            // in hundredths of a decibel, so the gap is 7 dB.
            EXPECT_NEAR(hardware.TotalDb() - software.TotalDb(), 7.0, 0.5);
            if (!c.stereo) {
                EXPECT_GT(software.RightOverLeftDb(), 20.0) << "the emulation pans it to the right too";
            }
        });
    }
}

TEST_F(Demo3ListenTest, TheVolumeBarFollowsTheSquareLaw)
{
    Visit([&](Demo3& demo) {
        ASSERT_TRUE(tk->Click(demo.cmdHW2));
        const double reference = Listen("level 0").TotalDb();
        for (int level : {10, 30, 50}) {
            ASSERT_TRUE(tk->DragThumb(demo.volScroll, level));
            const double db = Listen(("level " + std::to_string(level)).c_str()).TotalDb() - reference;
            // Level L gives -L * L hundredths of a decibel: 10 gives -1 dB, 30 gives -9 dB and 50
            // gives -25 dB, each within 0.5 dB.
            EXPECT_NEAR(db, -level * level / 100.0, 0.5) << level;
        }
    });
}

TEST_F(Demo3ListenTest, HeadphonesTurnOnHrtfAndKeepTheSourceOnItsSide)
{
    Visit([&](Demo3& demo) {
        ASSERT_TRUE(tk->Click(demo.cmdHW2));
        ASSERT_TRUE(tk->Click(demo.Option2));
        ASSERT_TRUE(ds::openal::LoopbackHrtfEnabled());
        const Levels hrtf = Listen("hardware, headphones, angle 32");
        // Only 3 dB of separation is required here, because HRTF also puts some of a right-side
        // source into the left ear.
        EXPECT_GT(hrtf.RightOverLeftDb(), 3.0);
        EXPECT_GT(hrtf.left, 0.0005) << "HRTF leaks some into the far ear";
        ASSERT_TRUE(tk->Click(demo.Option1));
        EXPECT_FALSE(ds::openal::LoopbackHrtfEnabled());
        EXPECT_GT(Listen("hardware, speakers again").RightOverLeftDb(), 20.0);
    });
}

TEST_F(Demo3ListenTest, TheOutputRunsOnlyWhileASetPlays)
{
    // Paused while the window is open and silent; a set starts it at once;
    // it pauses once a stopped set, or the closed window's released buffers,
    // have been heard out.
    Visit([&](Demo3& demo) {
        EXPECT_FALSE(ds::openal::LoopbackOutputRunning()) << "opened";
        ASSERT_TRUE(tk->Click(demo.cmdHW2));
        EXPECT_TRUE(ds::openal::LoopbackOutputRunning());
        EXPECT_GT(Listen("hardware 2").right, 0.01);
        ASSERT_TRUE(tk->Click(demo.cmdHW2));
        // After the stop, no sample of the measured half second exceeds 1e-6, and by its end the
        // output has paused.
        EXPECT_LT(Listen("stopped").peak, 1e-6);
        EXPECT_FALSE(ds::openal::LoopbackOutputRunning()) << "stopped";
        ASSERT_TRUE(tk->Click(demo.cmdSW4));
        EXPECT_GT(Listen("software 4").left, 0.01);
    });
    // The window has closed by "&Main" with the software set playing. Rendering still works
    // through the fixture's backend, and the released buffers leave only silence.
    EXPECT_LT(Listen("Demo3 closed").peak, 1e-6);
    EXPECT_FALSE(ds::openal::LoopbackOutputRunning()) << "Demo3 closed";
}

}  // namespace
