// The sound service on the recording backend: the start with its exact calls,
// each failure path of the start, the release with objects missing, the
// primary format's arithmetic and read-back, the speaker configuration, and
// how a DirectSound failure becomes an error of the calling statement.
#include "module1.h"

#include "ds/backend.h"
#include "ds/recording.h"
#include "vb/headless.h"
#include "vb/vb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A window for the cooperative level: loaded, so it has a native handle.
class SoundWindow : public vb::Form {
public:
    SoundWindow() : Form("SoundWindow") {}
};

class SoundServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The three globals outlive each test, so they are dropped before the recorder is
        // installed; a test never sees objects an earlier test made.
        DropObjects();
        sound = std::make_shared<ds::RecordingBackend>();
        // Routes every ds call the service makes to the recorder, which keeps the call texts and
        // can be told to refuse chosen operations.
        ds::InstallBackend(sound);
        window = &tk.Start<SoundWindow>();
        // CooperativeLevelCall embeds this handle, and a nonzero handle keeps it apart from the 0
        // that an unloaded window gives.
        ASSERT_NE(window->hWnd(), 0);
        // Err is shared by the whole program; several tests expect its Number to be 0 afterwards,
        // so an error left by another test is cleared.
        vb::Err.Clear();
    }
    void TearDown() override
    {
        DropObjects();
        // The objects are dropped while their backend is still installed, and only then is the
        // recorder removed.
        ds::InstallBackend(nullptr);
    }
    // Only the references are dropped, without going through ReleaseDirectSound, so no calls are
    // recorded.
    static void DropObjects()
    {
        gPrimaryBuffer = nullptr;
        gListener = nullptr;
        gDirectSound = nullptr;
    }
    // Starts the service and forgets the calls it took.
    void Started()
    {
        // 1 is the start's success result. The calls are cleared so that a test's expected list
        // holds only the calls it causes itself.
        ASSERT_EQ(InitDirectSound(*window), 1);
        sound->ClearCalls();
    }
    std::string CooperativeLevelCall() const
    {
        // Built from the handle at the time of the call: a handle of 42 gives
        // "SetCooperativeLevel(42, PRIORITY)", the text the recorder logs.
        return "SetCooperativeLevel(" + std::to_string(window->hWnd()) + ", PRIORITY)";
    }

    vb::HeadlessToolkit tk;
    std::shared_ptr<ds::RecordingBackend> sound;
    SoundWindow* window = nullptr;
};

// ------------------------------------------------------------ the start

TEST_F(SoundServiceTest, StartMakesTheDevicePrimaryBufferAndListenerWithTheirArguments)
{
    EXPECT_EQ(InitDirectSound(*window), 1);
    // The start goes in a fixed order: device, priority level, primary buffer, listener query,
    // then rolloff.
    EXPECT_THAT(sound->CallTexts(), ElementsAre("DirectSoundCreate(default)", CooperativeLevelCall(),
                                                "CreateSoundBuffer({20, 0x11, 0, 0, null})",
                                                "QueryInterface(Primary, IDirectSound3DListener)",
                                                "SetRolloffFactor(Listener, 0.75, IMMEDIATE)"));
    EXPECT_NE(gDirectSound, nullptr);
    EXPECT_NE(gPrimaryBuffer, nullptr);
    EXPECT_NE(gListener, nullptr);
    // Checks the state the recorder keeps for the device, not only the call texts, to show the
    // values were taken.
    EXPECT_EQ(sound->Device().cooperativeLevel, ds::DSSCL_PRIORITY);
    EXPECT_EQ(sound->Device().rolloffFactor, 0.75f);
    EXPECT_EQ(vb::Err.Number, 0);
}

// The device is chosen by a GUID that is there and all zero, not by a null
// pointer (which would also mean the default device).
class GuidWitness : public ds::Backend {
public:
    // Records what the service passes to DirectSoundCreate, then forwards the call to the
    // recorder, so the start goes on as usual and still returns 1.
    explicit GuidWitness(std::shared_ptr<ds::Backend> inner) : inner_(std::move(inner)) {}
    ds::HRESULT DirectSoundCreate(const ds::GUID* guid, std::shared_ptr<ds::IDirectSound>& device,
                                  void* outer) override
    {
        passedNull = guid == nullptr;
        if (guid)
            std::memcpy(bytes, guid, sizeof bytes);
        outerGiven = outer != nullptr;
        return inner_->DirectSoundCreate(guid, device, outer);
    }
    // Both flags start true and the first byte starts at 0xFF, so a DirectSoundCreate that never
    // reached the witness fails all three checks.
    bool passedNull = true;
    bool outerGiven = true;
    unsigned char bytes[16] = {0xFF};

private:
    std::shared_ptr<ds::Backend> inner_;
};

TEST_F(SoundServiceTest, TheDefaultDeviceIsNamedByAnAllZeroGuidWithoutAnOuterObject)
{
    auto witness = std::make_shared<GuidWitness>(sound);
    // Replaces the fixture's recorder install; the witness still forwards to sound, and TearDown
    // removes it.
    ds::InstallBackend(witness);
    ASSERT_EQ(InitDirectSound(*window), 1);
    EXPECT_FALSE(witness->passedNull);
    EXPECT_FALSE(witness->outerGiven);
    for (unsigned char b : witness->bytes)
        EXPECT_EQ(b, 0);
}

// One row for each step of the start that can be refused. result is -1 when the device itself is
// refused and -2 for any later step, per the table.
struct StartFault {
    const char* name;
    ds::Op op;
    ds::HRESULT code;
    int16_t result;
    bool device, primary, listener;
    size_t calls;  // the calls made, the refused one included
};

TEST_F(SoundServiceTest, EachFailureOfTheStartGivesItsResultAndKeepsWhatWasMade)
{
    // The rows follow the start's order, and each row's call count is one more than the row
    // before. So the start stops at the first refusal, and whatever it had made stays set.
    const StartFault faults[] = {
        {"no sound device", ds::Op::DirectSoundCreate, ds::DSERR_NODRIVER, -1, false, false, false, 1},
        {"priority level refused", ds::Op::SetCooperativeLevel, ds::DSERR_INVALIDPARAM, -2, true, false, false, 2},
        {"primary buffer refused", ds::Op::CreateSoundBuffer, ds::DSERR_OUTOFMEMORY, -2, true, false, false, 3},
        {"primary buffer without 3D control", ds::Op::QueryListener, ds::E_NOINTERFACE, -2, true, true, false, 4},
        {"rolloff refused", ds::Op::SetRolloffFactor, ds::DSERR_INVALIDPARAM, -2, true, true, true, 5},
    };
    for (const StartFault& f : faults) {
        SCOPED_TRACE(f.name);
        DropObjects();
        sound->ClearFaults();
        sound->ClearCalls();
        sound->Refuse(f.op, f.code);
        // A leftover error is planted so the last check shows the start clears it, even on its own
        // failure.
        vb::Err.Number = 53;

        EXPECT_EQ(InitDirectSound(*window), f.result);
        EXPECT_EQ(gDirectSound != nullptr, f.device);
        EXPECT_EQ(gPrimaryBuffer != nullptr, f.primary);
        EXPECT_EQ(gListener != nullptr, f.listener);
        ASSERT_EQ(sound->Calls().size(), f.calls) << "the start stops at the refused call";
        // The last recorded call carries the refused code, which shows the refusal is what ended
        // the start.
        EXPECT_EQ(sound->Calls().back().result, f.code);
        EXPECT_EQ(vb::Err.Number, 0) << "the handlers leave no error behind";
    }
}

TEST_F(SoundServiceTest, AWindowWithoutANativeWindowGivesTheHandle0)
{
    // A window that was never loaded has no native window: its handle reads
    // 0, and the priority level is still asked for on it.
    SoundWindow unloaded;
    // The start still succeeds. Its second call, the priority level, gets handle 0.
    EXPECT_EQ(InitDirectSound(unloaded), 1);
    EXPECT_EQ(sound->CallTexts().at(1), "SetCooperativeLevel(0, PRIORITY)");
}

TEST_F(SoundServiceTest, ThePrimaryBufferNeedsADevice)
{
    // Without gDirectSound, CreatePrimaryBuffer returns -1 and reaches the recorder with no call
    // at all.
    EXPECT_EQ(CreatePrimaryBuffer(), -1) << "no device: the call on nothing is caught";
    EXPECT_THAT(sound->CallTexts(), IsEmpty());
    EXPECT_EQ(gPrimaryBuffer, nullptr);

    // Makes a device straight through ds, without the service, so that CreatePrimaryBuffer alone
    // accounts for the one recorded call.
    ASSERT_EQ(ds::DirectSoundCreate(nullptr, gDirectSound, nullptr), ds::DS_OK);
    sound->ClearCalls();
    EXPECT_EQ(CreatePrimaryBuffer(), 1);
    EXPECT_THAT(sound->CallTexts(), ElementsAre("CreateSoundBuffer({20, 0x11, 0, 0, null})"));
    EXPECT_NE(gPrimaryBuffer, nullptr);
}

// ------------------------------------------------------------ the release

struct ReleaseCase {
    const char* name;
    std::optional<ds::Op> refusedAtStart;
    std::vector<std::string> calls;
};

TEST_F(SoundServiceTest, ReleaseDropsEveryObjectEvenWhenSomeAreMissing)
{
    // Refusing a step at the start leaves only the objects made before it. Release stops and
    // releases the primary buffer only when it exists, and the listener adds no call of its own.
    const ReleaseCase cases[] = {
        {"started", std::nullopt, {"Stop(Primary)", "Release(Primary)", "Release(DirectSound)"}},
        {"listener missing", ds::Op::QueryListener, {"Stop(Primary)", "Release(Primary)", "Release(DirectSound)"}},
        {"primary buffer missing", ds::Op::CreateSoundBuffer, {"Release(DirectSound)"}},
        {"only the device", ds::Op::SetCooperativeLevel, {"Release(DirectSound)"}},
        {"nothing", ds::Op::DirectSoundCreate, {}},
    };
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        DropObjects();
        sound->ClearFaults();
        if (c.refusedAtStart)
            sound->Refuse(*c.refusedAtStart, ds::DSERR_GENERIC);
        // The result is not checked, since refusals are intended here.
        InitDirectSound(*window);
        sound->ClearCalls();

        EXPECT_NO_THROW(ReleaseDirectSound());
        EXPECT_EQ(gPrimaryBuffer, nullptr);
        EXPECT_EQ(gListener, nullptr);
        EXPECT_EQ(gDirectSound, nullptr);
        EXPECT_EQ(sound->CallTexts(), c.calls);
    }
}

TEST_F(SoundServiceTest, ARefusedStopStillReleasesEverything)
{
    Started();
    // Stop is refused, yet release goes on and still releases the buffer and the device; the
    // recorder's released flags show both took effect.
    sound->Refuse(ds::Op::Stop, ds::DSERR_GENERIC);
    EXPECT_NO_THROW(ReleaseDirectSound());
    EXPECT_THAT(sound->CallTexts(), ElementsAre("Stop(Primary)", "Release(Primary)", "Release(DirectSound)"));
    EXPECT_TRUE(sound->Device().released);
    EXPECT_TRUE(sound->Device().primaryReleased);
}

// ------------------------------------------------------------ the primary format

struct FormatCase {
    int32_t rate;
    int16_t bits;
    int16_t channels;
    const char* record;  // {tag, channels, rate, bytes/s, block, bits, cbSize}
};

// Bytes per second is rate × bits × channels / 8, and the block is bits × channels / 8, with
// halves rounded to the even neighbour; cbSize is 18 in every row. For example, 11023 × 12 / 8 =
// 16534.5 gives 16534, and 12 / 8 = 1.5 gives 2. The row 1073741823 × 16 / 8 = 2147483646 stays
// just under the int32 limit.
TEST_F(SoundServiceTest, SetPrimaryFormatFillsTheRecordWithRoundingToEven)
{
    const FormatCase cases[] = {
        {44100, 16, 2, "{1, 2, 44100, 176400, 4, 16, 18}"},
        {22050, 8, 1, "{1, 1, 22050, 22050, 1, 8, 18}"},
        {48000, 24, 6, "{1, 6, 48000, 864000, 18, 24, 18}"},
        // 1.5 bytes a sample: halves go to the even neighbour.
        {11025, 12, 1, "{1, 1, 11025, 16538, 2, 12, 18}"},  // 16537.5 -> 16538, 1.5 -> 2
        {11023, 12, 1, "{1, 1, 11023, 16534, 2, 12, 18}"},  // 16534.5 -> 16534
        {8000, 4, 1, "{1, 1, 8000, 4000, 0, 4, 18}"},       // block 0.5 -> 0
        {8000, 4, 3, "{1, 3, 8000, 12000, 2, 4, 18}"},      // block 1.5 -> 2
        {8000, 4, 5, "{1, 5, 8000, 20000, 2, 4, 18}"},      // block 2.5 -> 2
        {1, 4, 7, "{1, 7, 1, 4, 4, 4, 18}"},                // 3.5 -> 4 both
        {3, 4, 1, "{1, 1, 3, 2, 0, 4, 18}"},                // 1.5 -> 2, 0.5 -> 0
        {1073741823, 16, 1, "{1, 1, 1073741823, 2147483646, 2, 16, 18}"},
        {1, 32767, 8, "{1, 8, 1, 32767, 32767, 32767, 18}"},  // the largest block
    };
    // One start serves every row; each SetPrimaryFormat call just replaces the stored format.
    Started();
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.bits) + " bits, " +
                     std::to_string(c.channels) + " channels");
        sound->ClearCalls();
        EXPECT_NO_THROW(SetPrimaryFormat(c.rate, c.bits, c.channels));
        EXPECT_THAT(sound->CallTexts(), ElementsAre(std::string("SetFormat(Primary, ") + c.record + ")"));
    }
}

TEST_F(SoundServiceTest, TheProgramsOneFormatIsStoredOnThePrimaryBufferAndReadBack)
{
    Started();
    SetPrimaryFormat(44100, 16, 2);
    ASSERT_TRUE(sound->Device().primaryFormat.has_value());
    // The stored record is compared with the expected one byte for byte, so every field must match
    // exactly.
    const ds::WAVEFORMATEX stored = *sound->Device().primaryFormat;
    const ds::WAVEFORMATEX wanted{1, 2, 44100, 176400, 4, 16, 18};
    EXPECT_EQ(std::memcmp(&stored, &wanted, sizeof wanted), 0);

    int32_t rate = -1;
    int16_t bits = -1;
    int16_t channels = -1;
    // The outputs start at -1, so the expected values can only come from the read-back.
    GetPrimaryFormat(rate, bits, channels);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(channels, 2);
}

struct OverflowCase {
    int32_t rate;
    int16_t bits;
    int16_t channels;
};

TEST_F(SoundServiceTest, AnOverflowOfTheArithmeticReachesTheCallerBeforeAnyCall)
{
    // 2147483647 × 16 × 2 / 8 is over 8.5 billion. 2^31 × 16 / 8 is one past the int32 maximum.
    // -2147483647 × 4 is below the minimum. 32767 × 9 / 8 = 36862.875 and -32768 × 9 / 8 = -36864
    // fall outside int16.
    const OverflowCase cases[] = {
        {2147483647, 16, 2},   // bytes per second
        {1073741824, 16, 1},   // exactly 2^31
        {-2147483647, 16, 2},  // below the range
        {1, 32767, 9},         // the block: 36862.875
        {1, -32768, 9},        // the block below the range
    };
    Started();
    for (const OverflowCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + ", " + std::to_string(c.bits) + ", " + std::to_string(c.channels));
        sound->ClearCalls();
        try {
            SetPrimaryFormat(c.rate, c.bits, c.channels);
            ADD_FAILURE() << "no overflow";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number, vb::err::Overflow);
        }
        // The overflow is raised before any ds call is made.
        EXPECT_THAT(sound->CallTexts(), IsEmpty());
    }
}

TEST_F(SoundServiceTest, SetPrimaryFormatIgnoresAMissingOrRefusingPrimaryBuffer)
{
    EXPECT_NO_THROW(SetPrimaryFormat(44100, 16, 2)) << "no primary buffer";
    EXPECT_THAT(sound->CallTexts(), IsEmpty());

    Started();
    // The refusal is swallowed: one SetFormat call is recorded, no error is raised, and the device
    // keeps no format.
    sound->Refuse(ds::Op::SetFormat, ds::DSERR_BADFORMAT);
    EXPECT_NO_THROW(SetPrimaryFormat(44100, 16, 2));
    EXPECT_EQ(sound->Calls().size(), 1u);
    EXPECT_FALSE(sound->Device().primaryFormat.has_value());
}

struct ReadBackCase {
    const char* name;
    bool started;
    std::optional<ds::Op> refused;
    int32_t errBefore;
    int32_t rate;
    int16_t bits;
    int16_t channels;
};

// Without a buffer, or when the read is refused, the outputs are zeroed. A successful read copies
// the device's 22050 Hz, 16-bit mono format. A planted Err value does not stop the read.
TEST_F(SoundServiceTest, GetPrimaryFormatSetsTheFieldsOnlyWhenTheReadSucceeded)
{
    sound->SetDeviceFormat(ds::WAVEFORMATEX{1, 1, 22050, 44100, 2, 16, 0});
    const ReadBackCase cases[] = {
        {"no primary buffer", false, std::nullopt, 0, 0, 0, 0},
        {"read refused", true, ds::Op::GetFormat, 0, 0, 0, 0},
        {"the device's own format", true, std::nullopt, 0, 22050, 16, 1},
        {"an earlier error is cleared first", true, std::nullopt, 53, 22050, 16, 1},
    };
    for (const ReadBackCase& c : cases) {
        SCOPED_TRACE(c.name);
        DropObjects();
        sound->ClearFaults();
        if (c.started)
            Started();
        if (c.refused)
            sound->Refuse(*c.refused, ds::DSERR_GENERIC);
        sound->ClearCalls();
        vb::Err.Number = c.errBefore;

        // The outputs start at 7, so a row expecting 0 proves zeros were written rather than
        // values left alone.
        int32_t rate = 7;
        int16_t bits = 7;
        int16_t channels = 7;
        EXPECT_NO_THROW(GetPrimaryFormat(rate, bits, channels));
        EXPECT_EQ(rate, c.rate);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(channels, c.channels);
        if (c.started) {
            EXPECT_THAT(sound->CallTexts(), ElementsAre("GetFormat(Primary, 18)"));
        } else {
            EXPECT_THAT(sound->CallTexts(), IsEmpty());
        }
    }
}

// A primary buffer whose GetFormat writes a whole record and then reports a
// failure, as a driver may: nothing of that record may be taken.
class ScribblingPrimary : public ds::IDirectSoundBuffer {
public:
    ds::HRESULT QueryInterface(std::shared_ptr<ds::IDirectSound3DListener>&) override { return ds::E_NOINTERFACE; }
    ds::HRESULT QueryInterface(std::shared_ptr<ds::IDirectSound3DBuffer>&) override { return ds::E_NOINTERFACE; }
    // Fills the whole record and its written size, then reports failure. The other methods return
    // fixed codes and play no part in the test.
    ds::HRESULT GetFormat(ds::WAVEFORMATEX* format, ds::DWORD, ds::DWORD* written) override
    {
        *format = ds::WAVEFORMATEX{1, 2, 48000, 192000, 4, 16, 0};
        *written = sizeof *format;
        return ds::DSERR_GENERIC;
    }
    ds::HRESULT SetFormat(const ds::WAVEFORMATEX*) override { return ds::DS_OK; }
    ds::HRESULT Lock(ds::DWORD, ds::DWORD, void**, ds::DWORD*, void**, ds::DWORD*, ds::DWORD) override
    {
        return ds::DSERR_INVALIDCALL;
    }
    ds::HRESULT Unlock(void*, ds::DWORD, void*, ds::DWORD) override { return ds::DSERR_INVALIDCALL; }
    ds::HRESULT Play(ds::DWORD, ds::DWORD, ds::DWORD) override { return ds::DS_OK; }
    ds::HRESULT SetVolume(ds::LONG) override { return ds::DS_OK; }
    ds::HRESULT Stop() override { return ds::DS_OK; }
};

TEST_F(SoundServiceTest, AFailedReadBackIgnoresWhateverTheBufferWrote)
{
    // Set directly with no device and no start; GetPrimaryFormat reads through the global alone.
    gPrimaryBuffer = std::make_shared<ScribblingPrimary>();
    int32_t rate = 7;
    int16_t bits = 7;
    int16_t channels = 7;
    EXPECT_NO_THROW(GetPrimaryFormat(rate, bits, channels));
    EXPECT_EQ(rate, 0);
    EXPECT_EQ(bits, 0);
    EXPECT_EQ(channels, 0);
}

// ------------------------------------------------------------ speakers

TEST_F(SoundServiceTest, ApplySpeakerConfigSetsTheDeviceAndIgnoresRefusals)
{
    // Without a device nothing is recorded and no error escapes.
    EXPECT_NO_THROW(ApplySpeakerConfig(0x00B40004)) << "no device";
    EXPECT_THAT(sound->CallTexts(), IsEmpty());

    Started();
    ApplySpeakerConfig(0x00B40004);
    EXPECT_EQ(sound->Device().speakerConfig, 0x00B40004u);
    ApplySpeakerConfig(ds::DSSPEAKER_HEADPHONE);
    EXPECT_EQ(sound->Device().speakerConfig, ds::DSSPEAKER_HEADPHONE);

    // A value the device refuses changes nothing and reports nothing.
    EXPECT_NO_THROW(ApplySpeakerConfig(-1));
    EXPECT_EQ(sound->Device().speakerConfig, ds::DSSPEAKER_HEADPHONE);
    sound->Refuse(ds::Op::SetSpeakerConfig, ds::DSERR_UNSUPPORTED);
    EXPECT_NO_THROW(ApplySpeakerConfig(0x00B40004));
    EXPECT_EQ(sound->Device().speakerConfig, ds::DSSPEAKER_HEADPHONE);
    // All four settings after the start were attempted, the two refused ones included; the call
    // made with no device left no text.
    EXPECT_THAT(sound->CallTexts(),
                ElementsAre("SetSpeakerConfig(0x00B40004)", "SetSpeakerConfig(0x00000001)",
                            "SetSpeakerConfig(0xFFFFFFFF)", "SetSpeakerConfig(0x00B40004)"));
}

// ------------------------------------------------------------ failures as errors

TEST(SoundServiceErrors, AFailureCodeIsRaisedWithTheCodeAsANegativeNumberAndItsDescription)
{
    // DSCheck raises a vb::Error whose Number is the HRESULT itself. Under the HRESULT convention
    // a failure code has its top bit set, so as a signed value it is negative.
    const ds::HRESULT failures[] = {ds::DSERR_NODRIVER,       ds::DSERR_ALLOCATED,  ds::DSERR_INVALIDPARAM,
                                    ds::DSERR_BADFORMAT,      ds::E_NOINTERFACE,    ds::DSERR_PRIOLEVELNEEDED,
                                    ds::DSERR_CONTROLUNAVAIL, ds::DSERR_UNSUPPORTED};
    for (ds::HRESULT hr : failures) {
        SCOPED_TRACE(hr);
        try {
            DSCheck(hr);
            ADD_FAILURE() << "not raised";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number, hr);
            EXPECT_LT(e.Number, 0);
            EXPECT_EQ(e.Description, ds::DSErrorDescription(hr));
        }
    }
    EXPECT_NO_THROW(DSCheck(ds::DS_OK));
    // Any non-negative code counts as success and raises nothing.
    EXPECT_NO_THROW(DSCheck(1)) << "success codes other than 0";
}

TEST(SoundServiceErrors, ACallOnNothingRaises91)
{
    std::shared_ptr<ds::IDirectSoundBuffer> nothing;
    try {
        // Object wraps the empty pointer, and calling Stop through it raises 91 with the standard
        // text.
        Object(nothing).Stop();
        ADD_FAILURE() << "not raised";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number, 91);
        EXPECT_EQ(e.Description, "Object variable or With block variable not set");
    }
}

}  // namespace
