// The wave loader on the recording sound backend, with wave files the tests
// write: where it finds the format and the samples, the flags it asks for,
// the retry without the hardware location, its three messages and results,
// split lock regions, the 16-bit position counter's limits, files it cannot
// read (never created, never written), and files cut short, which it never
// reads past and never sets aside more memory for than the bytes they hold.
#include "module1.h"

#include "demo3_test_support.h"
#include "../perftest/core_test_support.h"
#include "ds/backend.h"
#include "ds/openal/backend.h"
#include "ds/recording.h"
#include "vb/headless.h"
#include "vb/vb.h"
#include "vb_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace demo3test;

const std::string kCreateError = "Error creating secondary buffer (";
const std::string kSoftwareError = "Error creating SW secondary buffer (";
const std::string kLockError = "Secondary Buffer Lock Error (";

// The flags the 3D demonstration passes: a location plus DSBCAPS_CTRL3D.
constexpr int32_t kHardware3D = 4 + 16;
constexpr int32_t kSoftware3D = 8 + 16;

std::string Text(const std::string& prefix, ds::HRESULT hr)
{
    return prefix + std::to_string(hr) + ") " + ds::DSErrorDescription(hr);
}

struct Outcome {
    std::optional<int16_t> result;
    std::optional<vb::Error> error;  // a failure that reached the caller
};

class WaveLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::current_path(folder.path());
        sound = std::make_shared<ds::RecordingBackend>();
        ds::InstallBackend(sound);
        gDirectSound = nullptr;
        ASSERT_EQ(ds::DirectSoundCreate(nullptr, gDirectSound, nullptr), ds::DS_OK);
        sound->ClearCalls();
        vb::Err.Clear();
    }
    void TearDown() override
    {
        buffer = nullptr;
        gDirectSound = nullptr;
        ds::InstallBackend(nullptr);
    }

    // Writes the file and loads it as the demonstration names its files.
    Outcome Load(const Bytes& file, int32_t flags = kHardware3D)
    {
        vbtest::WriteFile(folder / "demo3a.wav", file);
        return LoadNamed("demo3a.wav", flags);
    }
    Outcome LoadNamed(const std::string& name, int32_t flags = kHardware3D)
    {
        Outcome outcome;
        try {
            outcome.result = LoadWaveBuffer(name, buffer, flags);
        } catch (const vb::Error& e) {
            outcome.error = e;
        }
        return outcome;
    }

    // Drops the last buffer and forgets the calls so far.
    void Fresh()
    {
        buffer = nullptr;
        sound->ClearCalls();
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& box : tk.MessageBoxes())
            texts.push_back(box.Text);
        return texts;
    }

    // The bytes of the newest buffer, as written through its lock.
    const Bytes& Contents() const { return sound->Buffer(sound->BufferCount()).contents; }

    vbtest::CwdGuard cwd;
    vbtest::TempDir folder;
    vb::HeadlessToolkit tk;
    std::shared_ptr<ds::RecordingBackend> sound;
    std::shared_ptr<ds::IDirectSoundBuffer> buffer;
};

// ------------------------------------------------------------ where the format and the samples are

TEST_F(WaveLoaderTest, TheCommonFileGivesItsFormatWithCbSizeFromTheDataTagAndItsSamplesFrom44)
{
    const Bytes samples = SampleBytes(400, 1);
    const Bytes file = CanonicalWave(2, 44100, 16, samples);
    ASSERT_EQ(file.size(), 444u);

    const Outcome out = Load(file);
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.result, std::optional<int16_t>(1));
    // The 16-byte format chunk is followed by "da", which lands in cbSize.
    EXPECT_THAT(sound->CallTexts(), ElementsAre("CreateSoundBuffer({20, 0x80B6, 400, 0, {1, 2, 44100, 176400, 4, 16, 24932}})",
                                                "Lock(1, 0, 400, 0x0)", "Unlock(1, 400, 0)"));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(Contents(), samples);
    EXPECT_EQ(sound->Buffer(1).location, ds::Location::Hardware);
    EXPECT_THAT(tk.MessageBoxes(), IsEmpty());
    EXPECT_EQ(vb::Err.Number, 0);
}

struct FlagCase {
    int32_t flags;
    const char* requested;       // the description's flags, in hexadecimal
    std::optional<int16_t> result;
    ds::Location location;
};

TEST_F(WaveLoaderTest, TheFixedControlsAreAddedToTheCallersFlagsAndTheResultNamesTheLocationAskedFor)
{
    const FlagCase cases[] = {
        {kHardware3D, "0x80B6", 1, ds::Location::Hardware},
        {kSoftware3D, "0x80BA", 2, ds::Location::Software},
        {16, "0x80B2", std::nullopt, ds::Location::Hardware},  // the device's choice: a free voice
        {0, "0x80A2", std::nullopt, ds::Location::Hardware},
        {8, "0x80AA", 2, ds::Location::Software},
        // Added, not combined: a caller's DSBCAPS_STATIC becomes the hardware bit.
        {2, "0x80A4", std::nullopt, ds::Location::Hardware},
    };
    const Bytes samples = SampleBytes(64, 2);
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.requested);
        Fresh();
        const Outcome out = Load(CanonicalWave(1, 22050, 16, samples), c.flags);
        ASSERT_FALSE(out.error);
        EXPECT_EQ(out.result, c.result);
        ASSERT_FALSE(sound->Calls().empty());
        EXPECT_EQ(sound->CallTexts().front(),
                  std::string("CreateSoundBuffer({20, ") + c.requested + ", 64, 0, {1, 1, 22050, 44100, 2, 16, 24932}})");
        EXPECT_EQ(sound->Buffer(sound->BufferCount()).location, c.location);
        EXPECT_EQ(Contents(), samples);
    }
    EXPECT_THAT(tk.MessageBoxes(), IsEmpty());
}

TEST_F(WaveLoaderTest, TheDataSearchSkipsAListChunkBetweenTheFormatAndTheSamples)
{
    Bytes list;
    PutText(list, "INFOINAM");
    Put32(list, 6);
    PutText(list, "Tone\0\0");
    const Bytes samples = SampleBytes(100, 3);
    const Bytes file =
        Riff(Concat({Chunk("fmt ", PcmFormat(1, 11025, 8)), Chunk("LIST", list), Chunk("data", samples)}));

    const Outcome out = Load(file, kSoftware3D);
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.result, std::optional<int16_t>(2));
    // cbSize now holds "LI" of the next chunk's tag.
    EXPECT_EQ(sound->CallTexts().front(), "CreateSoundBuffer({20, 0x80BA, 100, 0, {1, 1, 11025, 11025, 1, 8, 18764}})");
    EXPECT_EQ(Contents(), samples);
}

TEST_F(WaveLoaderTest, TheFirstFmtOfTheFileMatchesEvenInsideTheRiffSize)
{
    // The RIFF size field holds "fmt" + 0: the 18 bytes eight further on,
    // "fmt ", its size and the first ten bytes of the real record, are taken
    // as the format, which no device plays.
    Bytes file = CanonicalWave(1, 22050, 16, SampleBytes(40, 4));
    std::memcpy(&file[4], "fmt\0", 4);

    const Outcome out = Load(file, kSoftware3D);
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.result, std::optional<int16_t>(-1));
    // 'f' 'm' = 0x6D66, 't' ' ' = 0x2074, then 16 as a 32-bit number, ...
    EXPECT_THAT(sound->CallTexts(), ElementsAre("CreateSoundBuffer({20, 0x80BA, 40, 0, {28006, 8308, 16, 65537, "
                                                "22050, 0, 44100}})"));
    EXPECT_THAT(Messages(), ElementsAre(Text(kCreateError, ds::DSERR_BADFORMAT)));
    EXPECT_EQ(buffer, nullptr);
}

// ------------------------------------------------------------ creation refused

TEST_F(WaveLoaderTest, AHardwareRequestWithoutAFreeVoiceIsRetriedWithoutTheHardwareBitAndGives2)
{
    sound->SetHardwareVoices(0);
    const Bytes samples = SampleBytes(200, 5);
    const Outcome out = Load(CanonicalWave(1, 22050, 16, samples));
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.result, std::optional<int16_t>(2));
    EXPECT_THAT(sound->CallTexts(),
                ElementsAre("CreateSoundBuffer({20, 0x80B6, 200, 0, {1, 1, 22050, 44100, 2, 16, 24932}})",
                            "CreateSoundBuffer({20, 0x80B2, 200, 0, {1, 1, 22050, 44100, 2, 16, 24932}})",
                            "Lock(1, 0, 200, 0x0)", "Unlock(1, 200, 0)"));
    EXPECT_EQ(sound->Calls().front().result, ds::DSERR_ALLOCATED);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(sound->Buffer(1).location, ds::Location::Software);
    EXPECT_EQ(Contents(), samples);
    EXPECT_THAT(tk.MessageBoxes(), IsEmpty()) << "a fallback is no failure";
}

struct RefusalCase {
    const char* name;
    int32_t flags;
    std::vector<ds::HRESULT> refusals;  // the first, second, ... creation
    int16_t result;
    std::string message;
    size_t creations;
};

TEST_F(WaveLoaderTest, RefusedCreationsGiveTheirResultsAndMessagesAndNoBuffer)
{
    const RefusalCase cases[] = {
        {"software refused: no retry", kSoftware3D, {ds::DSERR_OUTOFMEMORY}, -1,
         Text(kCreateError, ds::DSERR_OUTOFMEMORY), 1},
        {"no location, refused", 16, {ds::DSERR_GENERIC}, -1, Text(kCreateError, ds::DSERR_GENERIC), 1},
        {"hardware, then the retry refused", kHardware3D, {ds::DSERR_ALLOCATED, ds::DSERR_OUTOFMEMORY}, -2,
         Text(kSoftwareError, ds::DSERR_OUTOFMEMORY), 2},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        sound->ClearFaults();
        Fresh();
        for (size_t i = 0; i < c.refusals.size(); ++i)
            sound->Refuse(ds::Op::CreateSoundBuffer, c.refusals[i], static_cast<int>(i + 1));
        const size_t boxesBefore = tk.MessageBoxes().size();

        const Outcome out = Load(CanonicalWave(1, 22050, 16, SampleBytes(32, 6)), c.flags);
        ASSERT_FALSE(out.error);
        EXPECT_EQ(out.result, std::optional<int16_t>(c.result));
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(sound->Calls().size(), c.creations) << "no lock without a buffer";
        ASSERT_EQ(tk.MessageBoxes().size(), boxesBefore + 1);
        EXPECT_EQ(tk.MessageBoxes().back().Text, c.message);
        EXPECT_EQ(tk.MessageBoxes().back().Title, vb::App.Title);
        EXPECT_EQ(vb::Err.Number, 0) << "the handler leaves no error behind";
    }
}

TEST_F(WaveLoaderTest, WithoutADeviceTheCreationFailsAsACallOnNothing)
{
    gDirectSound = nullptr;
    const Outcome out = Load(CanonicalWave(1, 22050, 16, SampleBytes(32, 7)), kSoftware3D);
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.result, std::optional<int16_t>(-1));
    EXPECT_THAT(Messages(), ElementsAre(kCreateError + "91) Object variable or With block variable not set"));
}

// ------------------------------------------------------------ the lock

TEST_F(WaveLoaderTest, ARefusedLockGivesMinus3AndLeavesTheUnfilledBufferWithTheCaller)
{
    sound->Refuse(ds::Op::Lock, ds::DSERR_BUFFERLOST);
    const Outcome out = Load(CanonicalWave(1, 22050, 16, SampleBytes(64, 8)));
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.result, std::optional<int16_t>(-3));
    EXPECT_THAT(sound->CallTexts(), ElementsAre(::testing::StartsWith("CreateSoundBuffer("), "Lock(1, 0, 64, 0x0)"));
    EXPECT_THAT(Messages(), ElementsAre(Text(kLockError, ds::DSERR_BUFFERLOST)));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(Contents(), Bytes(64, 0)) << "no sound in it";
}

TEST_F(WaveLoaderTest, ALockInTwoRegionsIsFilledInTwoPiecesThatAddUpToTheData)
{
    const Bytes samples = SampleBytes(1000, 9);
    for (ds::DWORD first : {1u, 2u, 600u, 999u}) {
        SCOPED_TRACE(first);
        Fresh();
        sound->SplitLocks(first);
        const Outcome out = Load(CanonicalWave(2, 44100, 16, samples), kSoftware3D);
        ASSERT_FALSE(out.error);
        EXPECT_EQ(out.result, std::optional<int16_t>(2));
        EXPECT_EQ(sound->CallTexts().back(),
                  "Unlock(" + std::to_string(sound->BufferCount()) + ", " + std::to_string(first) + ", " +
                      std::to_string(1000 - first) + ")");
        EXPECT_EQ(Contents(), samples);
    }
}

TEST_F(WaveLoaderTest, ARefusedUnlockIsIgnored)
{
    sound->Refuse(ds::Op::Unlock, ds::DSERR_INVALIDCALL);
    const Outcome out = Load(CanonicalWave(1, 22050, 16, SampleBytes(16, 10)));
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.result, std::optional<int16_t>(1));
    EXPECT_THAT(tk.MessageBoxes(), IsEmpty());
}

// ------------------------------------------------------------ files it cannot read

TEST_F(WaveLoaderTest, AMissingFileFailsToTheCallerAndIsNotCreated)
{
    const Outcome out = LoadNamed("demo3b.wav");
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->Number, vb::err::FileNotFound);
    EXPECT_FALSE(std::filesystem::exists(folder / "demo3b.wav")) << "nothing is written into the folder";
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    EXPECT_THAT(sound->CallTexts(), IsEmpty());
    EXPECT_THAT(tk.MessageBoxes(), IsEmpty());
    EXPECT_EQ(buffer, nullptr);

    // The second try fails the same way: no empty file was left behind.
    const Outcome again = LoadNamed("demo3b.wav");
    ASSERT_TRUE(again.error);
    EXPECT_EQ(again.error->Number, vb::err::FileNotFound);
}

TEST_F(WaveLoaderTest, AFileThatCannotBeReadFailsToTheCaller)
{
    std::filesystem::create_directory(folder / "demo3c.wav");
    const Outcome folderOut = LoadNamed("demo3c.wav");
    ASSERT_TRUE(folderOut.error);
    EXPECT_EQ(folderOut.error->Number, vb::err::PathFileAccess);

    vbtest::WriteFile(folder / "demo3d.wav", CanonicalWave(1, 22050, 16, SampleBytes(8, 11)));
    tk.FailNext(vb::Service::ReadFile, vb::err::PermissionDenied);
    const Outcome refused = LoadNamed("demo3d.wav");
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->Number, vb::err::PermissionDenied);
    EXPECT_THAT(sound->CallTexts(), IsEmpty());
}

struct BadFileCase {
    const char* name;
    Bytes file;
    int32_t error;
};

TEST_F(WaveLoaderTest, AnEmptyFileOrAMissingTagFailsToTheCallerBeforeAnyBufferIsMade)
{
    Bytes noData = Riff(Chunk("fmt ", PcmFormat(1, 22050, 16)));
    Bytes fmtAtEnd = SampleBytes(50, 12);
    PutText(fmtAtEnd, "fmt");
    const BadFileCase cases[] = {
        {"empty", {}, vb::err::SubscriptOutOfRange},
        {"no fmt", Riff(Chunk("data", SampleBytes(100, 13))), vb::err::SubscriptOutOfRange},
        {"no data after fmt", noData, vb::err::SubscriptOutOfRange},
        {"data only before fmt", Riff(Concat({Chunk("data", SampleBytes(8, 14)), Chunk("fmt ", PcmFormat(1, 8000, 8))})),
         vb::err::SubscriptOutOfRange},
        {"fmt in the last three bytes: no record", fmtAtEnd, vb::err::SubscriptOutOfRange},
        {"a capital FMT", Riff(Concat({Chunk("FMT ", PcmFormat(1, 8000, 8)), Chunk("data", SampleBytes(8, 15))})),
         vb::err::SubscriptOutOfRange},
        {"fmt only in its first two letters", Bytes{'R', 'I', 'F', 'F', 'f', 'm'}, vb::err::SubscriptOutOfRange},
    };
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        const Outcome out = Load(c.file);
        ASSERT_TRUE(out.error);
        EXPECT_EQ(out.error->Number, c.error);
        EXPECT_EQ(buffer, nullptr);
    }
    EXPECT_THAT(sound->CallTexts(), IsEmpty());
    EXPECT_THAT(tk.MessageBoxes(), IsEmpty());
}

// ------------------------------------------------------------ the 16-bit position counter

// A file with the format tag at offset f and the data tag at offset d (or
// none), padded with bytes that hold neither.
Bytes FileWithTagsAt(size_t f, std::optional<size_t> d, size_t dataBytes, size_t length = 0)
{
    Bytes file(f, ' ');
    PutText(file, "fmt ");
    Put32(file, 16);
    const Bytes format = PcmFormat(1, 22050, 16);
    file.insert(file.end(), format.begin(), format.end());
    if (d) {
        if (file.size() > *d)
            throw std::logic_error("tags overlap");
        file.resize(*d, ' ');
        PutText(file, "data");
        Put32(file, static_cast<uint32_t>(dataBytes));
        const Bytes samples = SampleBytes(dataBytes, 16);
        file.insert(file.end(), samples.begin(), samples.end());
    }
    if (file.size() < length)
        file.resize(length, ' ');
    return file;
}

// The format tag at 32758 with the data tag right after it: the format
// stage passes, so a buffer is asked for (with a record that is no format).
Bytes FormatTagAt32758ThenData()
{
    Bytes file(32758, ' ');
    PutText(file, "fmtdata");
    Put32(file, 100);
    const Bytes samples = SampleBytes(100, 16);
    file.insert(file.end(), samples.begin(), samples.end());
    return file;
}

struct LimitCase {
    const char* name;
    Bytes file;
    std::optional<int32_t> error;    // reaches the caller
    std::optional<int16_t> result;   // otherwise
    bool created;
    std::optional<std::string> message;
};

TEST_F(WaveLoaderTest, TagsBeyondTheSixteenBitCounterFailWhereTheCounterOverflows)
{
    const LimitCase cases[] = {
        {"data tag at 32758 loads", FileWithTagsAt(12, 32758, 100), std::nullopt, 1, true, std::nullopt},
        {"data tag at 32759: created, then the copy overflows", FileWithTagsAt(12, 32759, 100), std::nullopt, -3, true,
         kLockError + "6) Overflow"},
        {"data tag at 32762: the same", FileWithTagsAt(12, 32762, 100), std::nullopt, -3, true,
         kLockError + "6) Overflow"},
        {"data tag at 32763: its length overflows", FileWithTagsAt(12, 32763, 100), vb::err::Overflow, std::nullopt,
         false, std::nullopt},
        {"no data tag in a long file: the search gives up at 32764", FileWithTagsAt(12, std::nullopt, 0, 40000),
         vb::err::Overflow, std::nullopt, false, std::nullopt},
        {"no data tag, the file ends at 32767", FileWithTagsAt(12, std::nullopt, 0, 32767), vb::err::Overflow,
         std::nullopt, false, std::nullopt},
        {"no data tag, the file ends at 32766: out of the array first", FileWithTagsAt(12, std::nullopt, 0, 32766),
         vb::err::SubscriptOutOfRange, std::nullopt, false, std::nullopt},
        // The format stage: a tag at 32758 passes it, one at 32759 to 32764
        // overflows there.
        {"format tag at 32758", FormatTagAt32758ThenData(), std::nullopt, -2, true,
         Text(kSoftwareError, ds::DSERR_BADFORMAT)},
        {"format tag at 32759", FileWithTagsAt(32759, std::nullopt, 0), vb::err::Overflow, std::nullopt, false, std::nullopt},
        {"format tag at 32764", FileWithTagsAt(32764, std::nullopt, 0), vb::err::Overflow, std::nullopt, false, std::nullopt},
        {"no format tag in a long file: the search gives up at 32765", Bytes(40000, ' '), vb::err::Overflow,
         std::nullopt, false, std::nullopt},
        {"no format tag, the file ends at 32766", Bytes(32766, ' '), vb::err::SubscriptOutOfRange, std::nullopt,
         false, std::nullopt},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        const size_t boxesBefore = tk.MessageBoxes().size();
        const Outcome out = Load(c.file);
        if (c.error) {
            ASSERT_TRUE(out.error);
            EXPECT_EQ(out.error->Number, *c.error);
        } else {
            ASSERT_FALSE(out.error) << out.error->Number;
            EXPECT_EQ(out.result, c.result);
        }
        EXPECT_EQ(!sound->Calls().empty(), c.created);
        if (c.message) {
            ASSERT_EQ(tk.MessageBoxes().size(), boxesBefore + 1);
            EXPECT_EQ(tk.MessageBoxes().back().Text, *c.message);
        } else {
            EXPECT_EQ(tk.MessageBoxes().size(), boxesBefore);
        }
        if (c.result == std::optional<int16_t>(-3)) {
            // Left locked: the buffer takes no second lock.
            ASSERT_NE(buffer, nullptr);
            void* p1 = nullptr;
            void* p2 = nullptr;
            ds::DWORD l1 = 0;
            ds::DWORD l2 = 0;
            EXPECT_EQ(buffer->Lock(0, 100, &p1, &l1, &p2, &l2, 0), ds::DSERR_INVALIDCALL);
        }
        if (c.result == std::optional<int16_t>(1)) {
            EXPECT_EQ(Contents(), SampleBytes(100, 16));
        }
    }
}

// ------------------------------------------------------------ files cut short

struct ShortCase {
    const char* name;
    uint16_t bits;
    uint32_t claimed;  // the data length the file gives
    size_t present;    // the sample bytes it holds
};

TEST_F(WaveLoaderTest, ALengthPastTheEndOfTheFileMakesABufferOfTheSamplesThatAreThere)
{
    const ShortCase cases[] = {
        {"16-bit samples", 16, 1000, 30},
        {"8-bit samples", 8, 1000, 30},
        {"the length exactly right", 16, 30, 30},
        {"a length shorter than the samples", 16, 20, 30},
        // A 60-byte file claiming almost 256 MiB: the buffer must not be
        // sized by the claim.
        {"a 60-byte file claiming 0x0FFFFFF0", 16, 0x0FFFFFF0, 16},
        {"the largest length there is", 8, 0xFFFFFFFF, 4},
    };
    for (const ShortCase& c : cases) {
        for (int32_t flags : {kHardware3D, kSoftware3D}) {
            SCOPED_TRACE(std::string(c.name) + (flags == kHardware3D ? ", hardware" : ", software"));
            Fresh();
            const Bytes present = SampleBytes(c.present, 17);
            Bytes file = CanonicalWave(1, 8000, c.bits, present);
            for (int k = 0; k < 4; ++k)
                file[40 + k] = static_cast<uint8_t>(c.claimed >> (8 * k));
            const size_t bytes = std::min<size_t>(c.claimed, c.present);

            const Outcome out = Load(file, flags);
            ASSERT_FALSE(out.error);
            EXPECT_EQ(out.result, std::optional<int16_t>(flags == kHardware3D ? 1 : 2));
            const std::string n = std::to_string(sound->BufferCount());
            const std::string format = c.bits == 8 ? "{1, 1, 8000, 8000, 1, 8, 24932}" : "{1, 1, 8000, 16000, 2, 16, 24932}";
            EXPECT_THAT(sound->CallTexts(),
                        ElementsAre("CreateSoundBuffer({20, " + std::string(flags == kHardware3D ? "0x80B6" : "0x80BA") +
                                        ", " + std::to_string(bytes) + ", 0, " + format + "})",
                                    "Lock(" + n + ", 0, " + std::to_string(bytes) + ", 0x0)",
                                    "Unlock(" + n + ", " + std::to_string(bytes) + ", 0)"));
            EXPECT_EQ(Contents(), Bytes(present.begin(), present.begin() + static_cast<std::ptrdiff_t>(bytes)));
        }
    }
    EXPECT_THAT(tk.MessageBoxes(), IsEmpty());
}

TEST_F(WaveLoaderTest, ALockInTwoRegionsOverAFileCutShortTakesOnlyTheFilesBytes)
{
    const Bytes present = SampleBytes(30, 18);
    Bytes file = CanonicalWave(1, 8000, 16, present);
    file[40] = 200;  // 200 bytes claimed, 30 there
    for (ds::DWORD first : {1u, 20u, 29u}) {
        SCOPED_TRACE(first);
        Fresh();
        sound->SplitLocks(first);
        const Outcome out = Load(file);
        ASSERT_FALSE(out.error);
        EXPECT_EQ(out.result, std::optional<int16_t>(1));
        EXPECT_EQ(sound->CallTexts().back(), "Unlock(" + std::to_string(sound->BufferCount()) + ", " +
                                                 std::to_string(first) + ", " + std::to_string(30 - first) + ")");
        EXPECT_EQ(Contents(), present);
    }
}

TEST_F(WaveLoaderTest, AFileEndingBeforeItsSamplesGivesALockErrorAndNoBuffer)
{
    // "data" and its length are there, not one sample: nothing to load, and
    // nothing is set aside for the length it claims.
    for (uint32_t claimed : {64u, 0x0FFFFFF0u}) {
        SCOPED_TRACE(claimed);
        Fresh();
        const size_t boxesBefore = tk.MessageBoxes().size();
        Bytes file = CanonicalWave(1, 8000, 16, {});
        for (int k = 0; k < 4; ++k)
            file[40 + k] = static_cast<uint8_t>(claimed >> (8 * k));
        const Outcome out = Load(file);
        ASSERT_FALSE(out.error);
        EXPECT_EQ(out.result, std::optional<int16_t>(-3));
        ASSERT_EQ(tk.MessageBoxes().size(), boxesBefore + 1);
        EXPECT_EQ(tk.MessageBoxes().back().Text, kLockError + "9) Subscript out of range");
        EXPECT_EQ(buffer, nullptr);
        EXPECT_THAT(sound->CallTexts(), IsEmpty());
    }

    // A data length of 0 asks for an empty buffer, which the device refuses
    // as it always did.
    Fresh();
    const Outcome empty = Load(CanonicalWave(1, 8000, 16, {}), kSoftware3D);
    ASSERT_FALSE(empty.error);
    EXPECT_EQ(empty.result, std::optional<int16_t>(-1));
    EXPECT_THAT(sound->CallTexts(), ElementsAre(::testing::StartsWith("CreateSoundBuffer({20, 0x80BA, 0, 0,")));
}

// Four files that each claim almost 256 MiB, loaded into both rows on OpenAL
// Soft, in a child whose address space allows a few megabytes more than it
// has: a load that sized its buffer by the claim fails, or kills the child.
TEST_F(WaveLoaderTest, FourFilesClaimingHugeLengthsLoadInAFewMegabytesOnOpenAl)
{
    if (coretest::kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer reserves its shadow memory up front; no address-space cap fits";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Bytes file = CanonicalWave(1, 44100, 16, SampleBytes(16, 20));
    ASSERT_EQ(file.size(), 60u);
    file[40] = 0xF0;
    file[41] = 0xFF;
    file[42] = 0xFF;
    file[43] = 0x0F;
    for (const char* name : {"demo3a.wav", "demo3b.wav", "demo3c.wav", "demo3d.wav"})
        vbtest::WriteFile(folder / name, file);

    auto loadAll = [&]() -> int {
        unsetenv(ds::openal::kHardwareVoicesVariable);
        ds::InstallBackend(ds::openal::MakeLoopbackBackend());
        gDirectSound = nullptr;
        if (ds::DirectSoundCreate(nullptr, gDirectSound, nullptr) != ds::DS_OK)
            return 10;
        coretest::LimitAddressSpace(64u << 20);
        std::vector<std::shared_ptr<ds::IDirectSoundBuffer>> kept;
        for (int32_t flags : {kHardware3D, kSoftware3D}) {
            for (const char* name : {"demo3a.wav", "demo3b.wav", "demo3c.wav", "demo3d.wav"}) {
                std::shared_ptr<ds::IDirectSoundBuffer> made;
                const std::optional<int16_t> result = LoadWaveBuffer(name, made, flags);
                if (result != std::optional<int16_t>(flags == kHardware3D ? 1 : 2) || !made)
                    return 11;
                kept.push_back(made);
            }
        }
        return tk.MessageBoxes().empty() ? 0 : 12;
    };
    // The child ends at once, so it removes its own copy of the folder first.
    auto inChild = [&] {
        const int status = loadAll();
        std::error_code ignored;
        std::filesystem::remove_all(folder.path(), ignored);
        std::_Exit(status);
    };
    EXPECT_EXIT(inChild(), ::testing::ExitedWithCode(0), "");
}

// Sample data above 64 MiB (the length's, as far as the file holds them) is
// refused before any of it is read, with the creation's message for the
// location asked for; up to that it loads. A file longer than its samples (a
// gigabyte of hole after them here) is read to their end and no further.
TEST_F(WaveLoaderTest, SamplesAreBoundedAndAFileIsReadNoFurtherThanItsSamples)
{
    constexpr uint64_t kHole = uint64_t{1} << 30;
    constexpr uint32_t kLimit = 64u << 20;
    struct Case {
        const char* what;
        uint32_t claimed;
        int32_t flags;
        std::optional<int16_t> result;
        std::vector<std::string> messages;
        uint64_t bufferBytes;
        uint64_t mostRead;
    } cases[] = {
        {"a short sound", 1000, kHardware3D, 1, {}, 1000, 64 * 1024},
        {"the limit itself, held by the hole", kLimit, kSoftware3D, 2, {}, kLimit, kLimit + 64 * 1024},
        {"one byte more, hardware", kLimit + 1, kHardware3D, -2, {kSoftwareError + "7) Out of memory"}, 0, 64 * 1024},
        {"one byte more, software", kLimit + 1, kSoftware3D, -1, {kCreateError + "7) Out of memory"}, 0, 64 * 1024},
        {"the most a data chunk may claim", 0xFFFFFFFFu, kHardware3D, -2, {kSoftwareError + "7) Out of memory"}, 0,
         64 * 1024},
    };
    for (const Case& c : cases) {
        Fresh();
        const size_t boxesBefore = tk.MessageBoxes().size();
        Bytes file = CanonicalWave(1, 22050, 8, SampleBytes(1000, 3));
        for (int k = 0; k < 4; ++k)
            file[40 + k] = static_cast<uint8_t>(c.claimed >> (8 * k));
        vbtest::WriteFile(folder / "demo3a.wav", file);
        ASSERT_EQ(truncate((folder / "demo3a.wav").c_str(), static_cast<off_t>(file.size() + kHole)), 0);
        const uint64_t before = vbtest::BytesRead();
        const Outcome out = LoadNamed("demo3a.wav", c.flags);
        const uint64_t read = vbtest::BytesRead() - before;
        ASSERT_FALSE(out.error) << c.what;
        EXPECT_EQ(out.result, c.result) << c.what;
        const std::vector<std::string> boxes = Messages();
        EXPECT_EQ(std::vector<std::string>(boxes.begin() + static_cast<std::ptrdiff_t>(boxesBefore), boxes.end()),
                  c.messages)
            << c.what;
        EXPECT_LE(read, c.mostRead) << c.what;
        if (c.bufferBytes == 0) {
            EXPECT_EQ(buffer, nullptr) << c.what;
        } else {
            ASSERT_NE(buffer, nullptr) << c.what;
            EXPECT_EQ(Contents().size(), c.bufferBytes) << c.what;
            EXPECT_TRUE(std::equal(Contents().begin(), Contents().begin() + 1000, file.begin() + 44)) << c.what;
        }
    }
}

TEST_F(WaveLoaderTest, AFormatRecordOrLengthCutOffIsTakenAsFarAsItGoesAndZeroBeyond)
{
    // A format record of which only 10 bytes are there: the rest reads as
    // zero, so the record names no bits per sample and the device refuses it.
    Bytes cutRecord;
    PutText(cutRecord, "RIFF....WAVEfmt ");
    Put32(cutRecord, 16);
    const Bytes format = PcmFormat(1, 8000, 16);
    cutRecord.insert(cutRecord.end(), format.begin(), format.begin() + 10);
    Outcome out = Load(cutRecord);
    // The record is taken; the search for "data" then runs off the end.
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->Number, vb::err::SubscriptOutOfRange);

    // "fmt " and "data" back to back, the file ending two bytes into the
    // length: the length has only its two low bytes (16) and not one sample
    // follows it, so no buffer is made.
    Bytes overlapping;
    PutText(overlapping, "RIFF....WAVEfmt data");
    overlapping.push_back(0x10);
    overlapping.push_back(0x00);
    Fresh();
    out = Load(overlapping);
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.result, std::optional<int16_t>(-3));
    EXPECT_THAT(sound->CallTexts(), IsEmpty());

    // The same with the whole length and four sample bytes: the record starts
    // at the length and runs off the file, so it is 0x10 0x00 0x00 0x00, the
    // four samples, then zeros.
    for (uint8_t byte : {0x00, 0x00, 0x44, 0xAC, 0x00, 0x00})
        overlapping.push_back(byte);
    Fresh();
    out = Load(overlapping);
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.result, std::optional<int16_t>(-2));
    EXPECT_THAT(sound->CallTexts(),
                ElementsAre("CreateSoundBuffer({20, 0x80B6, 4, 0, {16, 0, 44100, 0, 0, 0, 0}})",
                            "CreateSoundBuffer({20, 0x80B2, 4, 0, {16, 0, 44100, 0, 0, 0, 0}})"));
    EXPECT_THAT(Messages(), ElementsAre(kLockError + "9) Subscript out of range", Text(kSoftwareError, ds::DSERR_BADFORMAT)));
}

TEST_F(WaveLoaderTest, LoadingTheImageDirectlyMatchesLoadingTheFile)
{
    const Bytes file = CanonicalWave(2, 22050, 8, SampleBytes(77, 19));
    std::shared_ptr<ds::IDirectSoundBuffer> direct;
    EXPECT_EQ(LoadWaveImage(file, direct, kSoftware3D), std::optional<int16_t>(2));
    const Bytes first = Contents();
    Fresh();
    const Outcome out = Load(file, kSoftware3D);
    EXPECT_EQ(out.result, std::optional<int16_t>(2));
    EXPECT_EQ(Contents(), first);
    EXPECT_EQ(first, SampleBytes(77, 19));
}

}  // namespace
