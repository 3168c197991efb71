// DirectSoundCreate, the backend registry, the records' layout and the error
// texts.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>

#include "ds/backend.h"
#include "ds/dsound.h"

namespace ds {
namespace {

// Records each call's arguments and returns DSERR_ALLOCATED, a code unlike DSERR_NODRIVER, so a
// result can show that the backend was reached.
class CountingBackend : public Backend {
 public:
  HRESULT DirectSoundCreate(const GUID* guid, std::shared_ptr<IDirectSound>& device,
                            void* outer) override {
    ++calls;
    lastGuid = guid;
    lastOuter = outer;
    // Records whether device arrived empty.
    clearedFirst = device == nullptr;
    return DSERR_ALLOCATED;
  }
  int calls = 0;
  const GUID* lastGuid = nullptr;
  void* lastOuter = nullptr;
  bool clearedFirst = false;
};

TEST(DirectSoundCreateTest, GoesToTheInstalledBackend) {
  // With no backend installed, DirectSoundCreate returns DSERR_NODRIVER.
  InstallBackend(nullptr);
  std::shared_ptr<IDirectSound> device;
  EXPECT_EQ(DirectSoundCreate(nullptr, device, nullptr), DSERR_NODRIVER);

  auto backend = std::make_shared<CountingBackend>();
  InstallBackend(backend);
  EXPECT_EQ(InstalledBackend(), backend);
  const GUID zero{};
  int outer = 0;
  EXPECT_EQ(DirectSoundCreate(&zero, device, &outer), DSERR_ALLOCATED);
  EXPECT_EQ(backend->calls, 1);
  // Pointers are compared, so the guid and the outer pointer pass through unchanged.
  EXPECT_EQ(backend->lastGuid, &zero);
  EXPECT_EQ(backend->lastOuter, &outer);
  EXPECT_TRUE(backend->clearedFirst);
  InstallBackend(nullptr);
  // After uninstalling, the no-driver result returns and the earlier backend gets no more calls.
  EXPECT_EQ(DirectSoundCreate(nullptr, device, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(backend->calls, 1);
}

TEST(DirectSoundCreateTest, OnlyANullOrAllZeroGuidIsTheDefaultDevice) {
  EXPECT_TRUE(IsDefaultDevice(nullptr));
  const GUID zero{};
  EXPECT_TRUE(IsDefaultDevice(&zero));
  // Setting any single one of the 16 bytes makes the GUID a specific device.
  for (int byte = 0; byte < 16; ++byte) {
    GUID guid{};
    reinterpret_cast<std::uint8_t*>(&guid)[byte] = 1;
    EXPECT_FALSE(IsDefaultDevice(&guid)) << "byte " << byte;
  }
}

TEST(DirectSoundRecordsTest, WaveFormatIsTheEighteenByteFileRecord) {
  // The wave loader copies these 18 bytes straight out of a file.
  const std::uint8_t bytes[18] = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0,
                                  'd', 'a'};
  WAVEFORMATEX format;
  // Holds the struct at exactly 18 bytes with no padding, so memcpy lays the bytes onto the fields
  // in order; the last two bytes land in cbSize.
  static_assert(sizeof format == sizeof bytes);
  std::memcpy(&format, bytes, sizeof format);
  EXPECT_EQ(format.wFormatTag, 1);
  EXPECT_EQ(format.nChannels, 2);
  EXPECT_EQ(format.nSamplesPerSec, 44100u);
  EXPECT_EQ(format.nAvgBytesPerSec, 176400u);
  EXPECT_EQ(format.nBlockAlign, 4);
  EXPECT_EQ(format.wBitsPerSample, 16);
  EXPECT_EQ(format.cbSize, 0x6164);
}

TEST(DirectSoundRecordsTest, SpeakerConfigHalves) {
  // The expected value has the geometry in its high 16 bits and the config in its low 16, and the
  // two macros split it back.
  EXPECT_EQ(DSSPEAKER_COMBINED(DSSPEAKER_STEREO, DSSPEAKER_GEOMETRY_MAX), 0x00B40004u);
  EXPECT_EQ(DSSPEAKER_CONFIG(0x00B40004), DSSPEAKER_STEREO);
  EXPECT_EQ(DSSPEAKER_GEOMETRY(0x00B40004), DSSPEAKER_GEOMETRY_MAX);
}

TEST(DSErrorDescriptionTest, EveryCodeHasItsOwnText) {
  const HRESULT codes[] = {DS_OK,          DSERR_ALLOCATED,   DSERR_CONTROLUNAVAIL,
                           DSERR_INVALIDPARAM, DSERR_INVALIDCALL, DSERR_GENERIC,
                           DSERR_PRIOLEVELNEEDED, DSERR_OUTOFMEMORY, DSERR_BADFORMAT,
                           DSERR_UNSUPPORTED, DSERR_NODRIVER,  DSERR_BUFFERLOST,
                           DSERR_NOAGGREGATION, E_NOINTERFACE};
  // Text for a code outside the list; every listed code must get a different one.
  const std::string unknown = DSErrorDescription(0x12345);
  std::set<std::string> texts;
  for (HRESULT code : codes) {
    const std::string text = DSErrorDescription(code);
    EXPECT_FALSE(text.empty()) << code;
    EXPECT_NE(text, unknown) << code;
    // insert reports false on a repeat, which flags two codes sharing one text.
    EXPECT_TRUE(texts.insert(text).second) << "shared text: " << text;
    // Every listed code except DS_OK counts as failed.
    EXPECT_EQ(FAILED(code), code != DS_OK) << code;
  }
}

}  // namespace
}  // namespace ds
