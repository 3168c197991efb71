// What every sound backend does alike: argument checks, the primary buffer and
// its listener, lock regions, buffer state and the hardware voice pool. Driven
// through the recording backend, which adds nothing to these rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ds/backend.h"
#include "ds/dsound.h"
#include "ds/model.h"
#include "ds/recording.h"

namespace ds {
namespace {

// Secondary buffers made by these tests add a location flag (or none) to this set; Secondary()
// adds DSBCAPS_LOCHARDWARE by default.
constexpr DWORD kLoader = DSBCAPS_CTRLFREQUENCY | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME |
                          DSBCAPS_STATIC | DSBCAPS_CTRL3D;  // plus the location: 0x80B2
// The fields agree with each other: block align 2 is 1 channel of 16/8 bytes, and 44100 bytes a
// second is 22050 frames of 2 bytes. The "With" cases below change one field at a time from this
// accepted format.
constexpr WAVEFORMATEX kMono16{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};

// Each test gets a fresh recording backend and a device made through DirectSoundCreate. The
// backend keeps what the model hands down, so tests read the results back from sound_->Device()
// and sound_->Buffer(n) instead of listening.
class SoundModelTest : public ::testing::Test {
 protected:
  // The backend is installed before DirectSoundCreate, so the device the test uses is the one made
  // on this backend.
  void SetUp() override {
    sound_ = std::make_shared<RecordingBackend>();
    InstallBackend(sound_);
    ASSERT_EQ(DirectSoundCreate(nullptr, device_, nullptr), DS_OK);
  }
  // Uninstalling leaves no backend behind for the next test, which installs its own.
  void TearDown() override { InstallBackend(nullptr); }

  // format is taken by value, so desc points at this call's own copy, which lives for the whole
  // CreateSoundBuffer call.
  HRESULT Create(DWORD flags, DWORD bytes, WAVEFORMATEX format,
                 std::shared_ptr<IDirectSoundBuffer>& buffer) {
    DSBUFFERDESC desc{DSBUFFERDESC_SIZE, flags, bytes, 0, &format};
    return device_->CreateSoundBuffer(&desc, buffer, nullptr);
  }

  // 1000 bytes is 500 frames of kMono16. EXPECT rather than ASSERT lets a failed create return
  // null and the test go on to report it.
  std::shared_ptr<IDirectSoundBuffer> Secondary(DWORD flags = kLoader | DSBCAPS_LOCHARDWARE,
                                                DWORD bytes = 1000) {
    std::shared_ptr<IDirectSoundBuffer> buffer;
    EXPECT_EQ(Create(flags, bytes, kMono16, buffer), DS_OK);
    return buffer;
  }

  // A byte count of 0 and no format are the only description the primary buffer accepts (see
  // ThePrimaryBufferIsMadeOnce).
  std::shared_ptr<IDirectSoundBuffer> Primary(DWORD flags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D) {
    DSBUFFERDESC desc{DSBUFFERDESC_SIZE, flags, 0, 0, nullptr};
    std::shared_ptr<IDirectSoundBuffer> buffer;
    EXPECT_EQ(device_->CreateSoundBuffer(&desc, buffer, nullptr), DS_OK);
    return buffer;
  }

  std::shared_ptr<RecordingBackend> sound_;
  std::shared_ptr<IDirectSound> device_;
};

// Captureless lambdas convert to this function pointer, so each case below states only the field
// it changes.
WAVEFORMATEX With(void (*change)(WAVEFORMATEX&)) {
  WAVEFORMATEX format = kMono16;
  change(format);
  return format;
}

TEST_F(SoundModelTest, SecondaryBufferDescriptionsAreChecked) {
  struct Case {
    const char* what;
    DWORD size;
    DWORD flags;
    DWORD bytes;
    DWORD reserved;
    bool hasFormat;
    WAVEFORMATEX format;
    HRESULT result;
  };
  const DWORD hw = kLoader | DSBCAPS_LOCHARDWARE;
  // Read together, the cases bound each rule: only record size 20 passes, 4 bytes is the smallest
  // accepted buffer, rates run 100 to 100000 inclusive, and only 1 or 2 channels of 8 or 16 bits
  // pass. cbSize is not checked for PCM, and three channels fail even with a matching block align
  // of 6.
  const Case cases[] = {
      {"the loader's hardware request", 20, hw, 1000, 0, true, kMono16, DS_OK},
      {"software", 20, kLoader | DSBCAPS_LOCSOFTWARE, 1000, 0, true, kMono16, DS_OK},
      {"no flags at all", 20, 0, 1000, 0, true, kMono16, DS_OK},
      {"the 64-bit record size", 24, hw, 1000, 0, true, kMono16, DSERR_INVALIDPARAM},
      {"size 0", 0, hw, 1000, 0, true, kMono16, DSERR_INVALIDPARAM},
      {"reserved set", 20, hw, 1000, 1, true, kMono16, DSERR_INVALIDPARAM},
      {"both locations", 20, hw | DSBCAPS_LOCSOFTWARE, 1000, 0, true, kMono16, DSERR_INVALIDPARAM},
      {"no format", 20, hw, 1000, 0, false, kMono16, DSERR_INVALIDPARAM},
      {"empty", 20, hw, 0, 0, true, kMono16, DSERR_INVALIDPARAM},
      {"3 bytes", 20, hw, 3, 0, true, kMono16, DSERR_INVALIDPARAM},
      {"4 bytes", 20, hw, 4, 0, true, kMono16, DS_OK},
      {"too large", 20, hw, DSBSIZE_MAX + 1, 0, true, kMono16, DSERR_INVALIDPARAM},
      {"the loader's cbSize from a data tag", 20, hw, 1000, 0, true,
       With([](WAVEFORMATEX& f) { f.cbSize = 0x6164; }), DS_OK},
      {"8-bit stereo", 20, hw, 1000, 0, true,
       With([](WAVEFORMATEX& f) { f.nChannels = 2; f.wBitsPerSample = 8; }), DS_OK},
      {"not PCM", 20, hw, 1000, 0, true, With([](WAVEFORMATEX& f) { f.wFormatTag = 2; }),
       DSERR_BADFORMAT},
      {"no channels", 20, hw, 1000, 0, true, With([](WAVEFORMATEX& f) { f.nChannels = 0; }),
       DSERR_BADFORMAT},
      {"three channels", 20, hw, 1000, 0, true,
       With([](WAVEFORMATEX& f) { f.nChannels = 3; f.nBlockAlign = 6; }), DSERR_BADFORMAT},
      {"24 bits", 20, hw, 1000, 0, true,
       With([](WAVEFORMATEX& f) { f.wBitsPerSample = 24; f.nBlockAlign = 3; }), DSERR_BADFORMAT},
      {"block align off", 20, hw, 1000, 0, true, With([](WAVEFORMATEX& f) { f.nBlockAlign = 4; }),
       DSERR_BADFORMAT},
      {"rate 99", 20, hw, 1000, 0, true, With([](WAVEFORMATEX& f) { f.nSamplesPerSec = 99; }),
       DSERR_BADFORMAT},
      {"rate 100", 20, hw, 1000, 0, true, With([](WAVEFORMATEX& f) { f.nSamplesPerSec = 100; }),
       DS_OK},
      {"rate 100000", 20, hw, 1000, 0, true,
       With([](WAVEFORMATEX& f) { f.nSamplesPerSec = 100000; }), DS_OK},
      {"rate 100001", 20, hw, 1000, 0, true,
       With([](WAVEFORMATEX& f) { f.nSamplesPerSec = 100001; }), DSERR_BADFORMAT},
  };
  for (const Case& c : cases) {
    WAVEFORMATEX format = c.format;
    DSBUFFERDESC desc{c.size, c.flags, c.bytes, c.reserved, c.hasFormat ? &format : nullptr};
    // The output starts non-null, so the next check catches a failing call that leaves it
    // unchanged instead of clearing it.
    std::shared_ptr<IDirectSoundBuffer> buffer = Primary();  // something to be cleared
    EXPECT_EQ(device_->CreateSoundBuffer(&desc, buffer, nullptr), c.result) << c.what;
    EXPECT_EQ(buffer != nullptr, SUCCEEDED(c.result)) << c.what;
  }
  std::shared_ptr<IDirectSoundBuffer> buffer;
  EXPECT_EQ(device_->CreateSoundBuffer(nullptr, buffer, nullptr), DSERR_INVALIDPARAM);
  // Any non-null outer pointer is refused with DSERR_NOAGGREGATION, and the output is left null.
  int outer = 0;
  DSBUFFERDESC desc{DSBUFFERDESC_SIZE, kLoader, 1000, 0, const_cast<WAVEFORMATEX*>(&kMono16)};
  EXPECT_EQ(device_->CreateSoundBuffer(&desc, buffer, &outer), DSERR_NOAGGREGATION);
  EXPECT_EQ(buffer, nullptr);
}

TEST_F(SoundModelTest, ThePrimaryBufferIsMadeOnce) {
  WAVEFORMATEX format = kMono16;
  struct Case {
    DWORD bytes;
    WAVEFORMATEX* format;
    HRESULT result;
  };
  // A primary description with a byte count or a format is refused. A good one succeeds even
  // though its buffer is dropped at once.
  for (const Case& c : {Case{0, nullptr, DS_OK}, Case{4, nullptr, DSERR_INVALIDPARAM},
                        Case{0, &format, DSERR_INVALIDPARAM}}) {
    DSBUFFERDESC desc{DSBUFFERDESC_SIZE, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, c.bytes, 0,
                      c.format};
    std::shared_ptr<IDirectSoundBuffer> buffer;
    EXPECT_EQ(device_->CreateSoundBuffer(&desc, buffer, nullptr), c.result);
  }
  auto first = Primary();
  auto second = Primary();
  // A second request returns the same object, not a new primary buffer.
  EXPECT_EQ(first, second);
  // Once both references are gone the backend sees the release. The next request makes a new
  // primary buffer and clears the flag again.
  first = second = nullptr;
  EXPECT_TRUE(sound_->Device().primaryReleased);
  auto third = Primary();
  ASSERT_NE(third, nullptr);
  EXPECT_FALSE(sound_->Device().primaryReleased);
}

TEST_F(SoundModelTest, InterfaceQueriesAnswerOnlyWhereTheyBelong) {
  struct Case {
    const char* what;
    bool primary;
    DWORD flags;
    HRESULT listener;
    HRESULT buffer3d;
  };
  // A listener is only ever found on a primary buffer made with CTRL3D, and a 3D buffer only on a
  // secondary made with CTRL3D. Without CTRL3D neither interface is found.
  const Case cases[] = {
      {"primary with 3D", true, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, DS_OK, E_NOINTERFACE},
      {"primary without 3D", true, DSBCAPS_PRIMARYBUFFER, E_NOINTERFACE, E_NOINTERFACE},
      {"secondary with 3D", false, kLoader, E_NOINTERFACE, DS_OK},
      {"secondary without 3D", false, kLoader & ~DSBCAPS_CTRL3D, E_NOINTERFACE, E_NOINTERFACE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto buffer = c.primary ? Primary(c.flags) : Secondary(c.flags);
    ASSERT_NE(buffer, nullptr);
    std::shared_ptr<IDirectSound3DListener> listener;
    std::shared_ptr<IDirectSound3DBuffer> buffer3d;
    EXPECT_EQ(buffer->QueryInterface(listener), c.listener);
    EXPECT_EQ(buffer->QueryInterface(buffer3d), c.buffer3d);
    // A refused query leaves the output null.
    EXPECT_EQ(listener != nullptr, c.listener == DS_OK);
    EXPECT_EQ(buffer3d != nullptr, c.buffer3d == DS_OK);
  }
}

// An interface holds its buffer. Dropping the buffer pointer is not a release while the interface
// lives, and calls made through the interface still reach the backend.
TEST_F(SoundModelTest, AnInterfaceKeepsItsBufferAlive) {
  auto primary = Primary();
  std::shared_ptr<IDirectSound3DListener> listener;
  ASSERT_EQ(primary->QueryInterface(listener), DS_OK);
  primary = nullptr;
  EXPECT_FALSE(sound_->Device().primaryReleased);
  EXPECT_EQ(listener->SetRolloffFactor(0.5f, DS3D_IMMEDIATE), DS_OK);
  listener = nullptr;
  EXPECT_TRUE(sound_->Device().primaryReleased);

  auto buffer = Secondary();
  std::shared_ptr<IDirectSound3DBuffer> in3d;
  ASSERT_EQ(buffer->QueryInterface(in3d), DS_OK);
  buffer = nullptr;
  // Buffer(1) is the first secondary buffer this test made; the records are numbered from 1 in
  // order of creation.
  EXPECT_FALSE(sound_->Buffer(1).released);
  EXPECT_EQ(in3d->SetPosition(1, 2, 3, DS3D_IMMEDIATE), DS_OK);
  in3d = nullptr;
  EXPECT_TRUE(sound_->Buffer(1).released);
  // The position set after the buffer pointer was dropped is still recorded.
  EXPECT_EQ(sound_->Buffer(1).x, 1.0f);
}

TEST_F(SoundModelTest, PrimaryFormatNeedsThePriorityLevelAndIsKeptAsSet) {
  auto primary = Primary();
  const WAVEFORMATEX device{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
  sound_->SetDeviceFormat(device);
  const WAVEFORMATEX wanted{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 18};

  WAVEFORMATEX read{};
  DWORD written = 0;
  ASSERT_EQ(primary->GetFormat(&read, 18, &written), DS_OK);
  // Before any SetFormat the primary buffer reports the format the backend gives for its device,
  // all 18 bytes of the record.
  EXPECT_EQ(std::memcmp(&read, &device, 18), 0) << "before any SetFormat: the device's own";
  EXPECT_EQ(written, 18u);

  struct Case {
    DWORD level;  // 0: never set
    HRESULT result;
  };
  // The cooperative level carries over from one case to the next. Level 0 means
  // SetCooperativeLevel was never called. SetFormat succeeds only at PRIORITY or EXCLUSIVE.
  for (const Case& c : {Case{0, DSERR_PRIOLEVELNEEDED}, Case{DSSCL_NORMAL, DSERR_PRIOLEVELNEEDED},
                        Case{DSSCL_PRIORITY, DS_OK}, Case{DSSCL_EXCLUSIVE, DS_OK}}) {
    if (c.level != 0) {
      ASSERT_EQ(device_->SetCooperativeLevel(7, c.level), DS_OK);
    }
    EXPECT_EQ(primary->SetFormat(&wanted), c.result) << "level " << c.level;
  }
  ASSERT_EQ(primary->GetFormat(&read, 18, &written), DS_OK);
  // The format read back is the one set, cbSize of 18 included, not the device's format.
  EXPECT_EQ(std::memcmp(&read, &wanted, 18), 0);

  // A refused format leaves the one set before.
  const WAVEFORMATEX bad{WAVE_FORMAT_PCM, 2, 44100, 176400, 3, 16, 18};
  // Block align 3 does not match 2 channels of 16 bits (which needs 4), so the format is refused.
  EXPECT_EQ(primary->SetFormat(&bad), DSERR_BADFORMAT);
  EXPECT_EQ(primary->SetFormat(nullptr), DSERR_INVALIDPARAM);
  ASSERT_EQ(primary->GetFormat(&read, 18, &written), DS_OK);
  EXPECT_EQ(std::memcmp(&read, &wanted, 18), 0);

  // Asking for the size; a record too small.
  written = 0;
  // A null record of size 0 asks for the size: the call succeeds and writes 18. Asking with no
  // place to put the size is refused.
  EXPECT_EQ(primary->GetFormat(nullptr, 0, &written), DS_OK);
  EXPECT_EQ(written, 18u);
  EXPECT_EQ(primary->GetFormat(&read, 17, &written), DSERR_INVALIDPARAM);
  EXPECT_EQ(primary->GetFormat(nullptr, 0, nullptr), DSERR_INVALIDPARAM);

  // Secondary buffers report their own format and cannot change it.
  auto buffer = Secondary();
  ASSERT_EQ(buffer->GetFormat(&read, 18, nullptr), DS_OK);
  EXPECT_EQ(std::memcmp(&read, &kMono16, 18), 0);
  // The format of a secondary buffer is fixed when the buffer is made.
  EXPECT_EQ(buffer->SetFormat(&wanted), DSERR_INVALIDCALL);
}

TEST_F(SoundModelTest, PrimaryBufferPlaysOnlyLoopingAndCannotBeLocked) {
  ASSERT_EQ(device_->SetCooperativeLevel(7, DSSCL_PRIORITY), DS_OK);
  auto primary = Primary();
  // The primary buffer plays only with DSBPLAY_LOOPING. A refused Play leaves it stopped.
  EXPECT_EQ(primary->Play(0, 0, 0), DSERR_INVALIDPARAM);
  EXPECT_FALSE(sound_->Device().primaryPlaying);
  EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_TRUE(sound_->Device().primaryPlaying);
  EXPECT_EQ(primary->Stop(), DS_OK);
  EXPECT_FALSE(sound_->Device().primaryPlaying);
  // The primary buffer was made without CTRLVOLUME.
  EXPECT_EQ(primary->SetVolume(-100), DSERR_CONTROLUNAVAIL);

  // The pointers point at themselves and both lengths start at 5, so the checks below show that a
  // refused Lock clears all four outputs.
  void* p1 = &p1;
  void* p2 = &p2;
  DWORD l1 = 5, l2 = 5;
  EXPECT_EQ(primary->Lock(0, 4, &p1, &l1, &p2, &l2, 0), DSERR_PRIOLEVELNEEDED);
  EXPECT_EQ(p1, nullptr);
  EXPECT_EQ(l1, 0u);
  EXPECT_EQ(p2, nullptr);
  EXPECT_EQ(l2, 0u);
  // With nothing locked, Unlock is a call out of order rather than a bad argument.
  EXPECT_EQ(primary->Unlock(nullptr, 0, nullptr, 0), DSERR_INVALIDCALL);

  // A later request with other flags still returns the existing primary buffer.
  auto withVolume = Primary(DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME);
  EXPECT_EQ(withVolume, primary) << "the primary buffer exists once";
}

TEST_F(SoundModelTest, RolloffFactorIsCheckedAndShared) {
  auto primary = Primary();
  std::shared_ptr<IDirectSound3DListener> listener;
  ASSERT_EQ(primary->QueryInterface(listener), DS_OK);
  struct Case {
    float rolloff;
    DWORD apply;
    HRESULT result;
  };
  // Factors from 0 to 10 inclusive are accepted; NaN is refused. Deferred application is refused
  // as unsupported, and an unknown apply value as invalid.
  const Case cases[] = {
      {0.75f, DS3D_IMMEDIATE, DS_OK},
      {0.0f, DS3D_IMMEDIATE, DS_OK},
      {10.0f, DS3D_IMMEDIATE, DS_OK},
      {-0.01f, DS3D_IMMEDIATE, DSERR_INVALIDPARAM},
      {10.5f, DS3D_IMMEDIATE, DSERR_INVALIDPARAM},
      {std::numeric_limits<float>::quiet_NaN(), DS3D_IMMEDIATE, DSERR_INVALIDPARAM},
      {2.0f, DS3D_DEFERRED, DSERR_UNSUPPORTED},
      {2.0f, 7, DSERR_INVALIDPARAM},
  };
  // The backend holds the default factor until the first accepted call. A refused call leaves the
  // last accepted factor in place.
  float expected = DS3D_DEFAULTROLLOFFFACTOR;
  for (const Case& c : cases) {
    EXPECT_EQ(listener->SetRolloffFactor(c.rolloff, c.apply), c.result) << c.rolloff;
    if (SUCCEEDED(c.result)) expected = c.rolloff;
    EXPECT_EQ(sound_->Device().rolloffFactor, expected) << c.rolloff;
  }
}

TEST_F(SoundModelTest, CooperativeLevelAndSpeakerConfigAreChecked) {
  // Levels 0 and 5 are refused. Each of the four named levels is accepted and stored as given.
  for (DWORD level : {0u, 5u}) {
    EXPECT_EQ(device_->SetCooperativeLevel(1, level), DSERR_INVALIDPARAM) << level;
  }
  for (DWORD level : {DSSCL_NORMAL, DSSCL_PRIORITY, DSSCL_EXCLUSIVE, DSSCL_WRITEPRIMARY}) {
    EXPECT_EQ(device_->SetCooperativeLevel(0, level), DS_OK) << level;
    EXPECT_EQ(sound_->Device().cooperativeLevel, level);
  }

  struct Case {
    DWORD config;
    HRESULT result;
  };
  const Case cases[] = {
      {DSSPEAKER_HEADPHONE, DS_OK},
      {DSSPEAKER_STEREO, DS_OK},
      {0x00B40004, DS_OK},  // stereo, speakers 180 degrees apart
      {0x00050004, DS_OK},
      {DSSPEAKER_SURROUND, DS_OK},
      {0x00040004, DSERR_INVALIDPARAM},  // narrower than 5 degrees
      {0x00B50004, DSERR_INVALIDPARAM},  // wider than 180
      {0x00B40001, DSERR_INVALIDPARAM},  // a geometry for headphones
      {0, DSERR_INVALIDPARAM},
      {6, DSERR_INVALIDPARAM},
      {0x00000104, DSERR_INVALIDPARAM},
      {0x01000004, DSERR_INVALIDPARAM},
  };
  // The starting value is read from the backend so the test does not rely on a default; each
  // refused case must leave it unchanged.
  DWORD expected = sound_->Device().speakerConfig;
  for (const Case& c : cases) {
    EXPECT_EQ(device_->SetSpeakerConfig(c.config), c.result) << std::hex << c.config;
    if (SUCCEEDED(c.result)) expected = c.config;
    EXPECT_EQ(sound_->Device().speakerConfig, expected) << std::hex << c.config;
  }
}

TEST_F(SoundModelTest, LockRegionsCoverTheRequestInOrder) {
  struct Case {
    const char* what;
    DWORD size, offset, bytes, split;
    HRESULT result;
    DWORD len1, len2;
  };
  // SplitLocks(n) makes the backend give a first region of at most n bytes when n is nonzero. For
  // example, offset 100, 200 bytes and split 50 gives 50 + 150. A lock past the end wraps: offset
  // 600 with 1000 bytes gives 400 up to the end, then 600 from the start, and the split is then
  // ignored.
  const Case cases[] = {
      {"whole buffer", 1000, 0, 1000, 0, DS_OK, 1000, 0},
      {"whole buffer, split", 1000, 0, 1000, 600, DS_OK, 600, 400},
      {"middle, split", 1000, 100, 200, 50, DS_OK, 50, 150},
      {"split past the request", 1000, 0, 500, 800, DS_OK, 500, 0},
      {"past the end wraps", 1000, 600, 1000, 0, DS_OK, 400, 600},
      {"wrapping wins over a split", 1000, 600, 1000, 100, DS_OK, 400, 600},
      {"to the end exactly", 1000, 999, 1, 0, DS_OK, 1, 0},
      {"too long", 1000, 0, 1001, 0, DSERR_INVALIDPARAM, 0, 0},
      {"offset past the end", 1000, 1000, 1, 0, DSERR_INVALIDPARAM, 0, 0},
      {"nothing", 1000, 0, 0, 0, DSERR_INVALIDPARAM, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sound_->SplitLocks(c.split);
    auto buffer = Secondary(kLoader, c.size);
    void* p1 = nullptr;
    void* p2 = nullptr;
    // Both lengths start at 77, so a refused Lock must write 0 over them.
    DWORD l1 = 77, l2 = 77;
    ASSERT_EQ(buffer->Lock(c.offset, c.bytes, &p1, &l1, &p2, &l2, 0), c.result);
    if (FAILED(c.result)) {
      EXPECT_EQ(p1, nullptr);
      EXPECT_EQ(l1, 0u);
      continue;
    }
    EXPECT_EQ(l1, c.len1);
    EXPECT_EQ(l2, c.len2);
    EXPECT_EQ(l1 + l2, c.bytes);
    // Write a count through the regions; the buffer must hold it from offset on.
    auto* r1 = static_cast<std::uint8_t*>(p1);
    auto* r2 = static_cast<std::uint8_t*>(p2);
    // The count runs 1, 2, 3 … through both regions and wraps past 255. Both the writes and the
    // check truncate to uint8_t, so they agree.
    for (DWORD i = 0; i < l1; ++i) r1[i] = static_cast<std::uint8_t>(i + 1);
    for (DWORD i = 0; i < l2; ++i) r2[i] = static_cast<std::uint8_t>(l1 + i + 1);
    if (l2 == 0) {
      EXPECT_EQ(p2, nullptr);
    }
    ASSERT_EQ(buffer->Unlock(p1, l1, p2, l2), DS_OK);
    // The most recently made buffer is the one numbered BufferCount().
    const std::vector<std::uint8_t>& contents = sound_->Buffer(sound_->BufferCount()).contents;
    for (DWORD i = 0; i < c.bytes; ++i) {
      ASSERT_EQ(contents[(c.offset + i) % c.size], static_cast<std::uint8_t>(i + 1)) << i;
    }
    // The byte just past the written span stays 0 unless the lock covered the whole buffer. At
    // offset 600 with 1000 bytes that byte is index 600 again, which holds 1.
    EXPECT_EQ(contents[(c.offset + c.bytes) % c.size] == 0, c.bytes < c.size);
  }
}

TEST_F(SoundModelTest, LockAndUnlockMisuse) {
  auto buffer = Secondary(kLoader, 1000);
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD l1 = 0, l2 = 0;
  EXPECT_EQ(buffer->Unlock(nullptr, 0, nullptr, 0), DSERR_INVALIDCALL) << "nothing locked";
  // Only flags 0 are accepted here.
  EXPECT_EQ(buffer->Lock(0, 10, &p1, &l1, &p2, &l2, 1), DSERR_INVALIDPARAM) << "flags";
  EXPECT_EQ(buffer->Lock(0, 10, nullptr, &l1, &p2, &l2, 0), DSERR_INVALIDPARAM);
  // 900 + 200 = 1100 runs past the 1000-byte end, so a second region is needed and must be asked
  // for.
  EXPECT_EQ(buffer->Lock(900, 200, &p1, &l1, nullptr, nullptr, 0), DSERR_INVALIDPARAM)
      << "a wrapping lock needs the second region";
  ASSERT_EQ(buffer->Lock(0, 100, &p1, &l1, nullptr, nullptr, 0), DS_OK);
  void* q1 = nullptr;
  DWORD m1 = 0;
  // A buffer holds one lock at a time.
  EXPECT_EQ(buffer->Lock(500, 10, &q1, &m1, nullptr, nullptr, 0), DSERR_INVALIDCALL)
      << "locked already";
  auto* other = static_cast<std::uint8_t*>(p1) + 1;
  // Unlock must name the exact pointer Lock gave, no more than the bytes locked, and no second
  // region where Lock gave none. The refused calls leave the lock in place.
  EXPECT_EQ(buffer->Unlock(other, 10, nullptr, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->Unlock(p1, 101, nullptr, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->Unlock(p1, 100, p1, 5), DSERR_INVALIDPARAM);
  // Unlocking fewer bytes than were locked still ends the lock, so the next Unlock finds nothing
  // locked.
  EXPECT_EQ(buffer->Unlock(p1, 50, nullptr, 0), DS_OK) << "less than was locked";
  EXPECT_EQ(buffer->Unlock(p1, 50, nullptr, 0), DSERR_INVALIDCALL);
}

TEST_F(SoundModelTest, PlayVolumeModeAndPositionAreCheckedAndKept) {
  auto buffer = Secondary();
  std::shared_ptr<IDirectSound3DBuffer> in3d;
  ASSERT_EQ(buffer->QueryInterface(in3d), DS_OK);
  // The record is held by reference, so each read below sees the backend's current state.
  const BufferRecord& record = sound_->Buffer(1);

  struct PlayCase {
    DWORD reserved, priority, flags;
    HRESULT result;
    bool looping;
  };
  // reserved and priority must be 0, and DSBPLAY_LOOPING is the only flag accepted; flag 2 is
  // refused.
  for (const PlayCase& c : {PlayCase{0, 0, DSBPLAY_LOOPING, DS_OK, true},
                            PlayCase{0, 0, 0, DS_OK, false}, PlayCase{1, 0, 0, DSERR_INVALIDPARAM, false},
                            PlayCase{0, 1, 0, DSERR_INVALIDPARAM, false},
                            PlayCase{0, 0, 2, DSERR_INVALIDPARAM, false}}) {
    // Each case starts from a stopped buffer, so playing and looping reflect only this Play call.
    ASSERT_EQ(buffer->Stop(), DS_OK);
    EXPECT_EQ(buffer->Play(c.reserved, c.priority, c.flags), c.result);
    EXPECT_EQ(record.playing, SUCCEEDED(c.result));
    EXPECT_EQ(record.looping, c.looping);
  }

  struct VolumeCase {
    LONG volume;
    HRESULT result;
  };
  LONG volume = 0;
  // The range runs from DSBVOLUME_MIN to 0 inclusive. A refused value leaves the stored volume
  // unchanged.
  for (const VolumeCase& c : {VolumeCase{-700, DS_OK}, VolumeCase{DSBVOLUME_MIN, DS_OK},
                              VolumeCase{DSBVOLUME_MIN - 1, DSERR_INVALIDPARAM},
                              VolumeCase{1, DSERR_INVALIDPARAM}, VolumeCase{0, DS_OK}}) {
    EXPECT_EQ(buffer->SetVolume(c.volume), c.result) << c.volume;
    if (SUCCEEDED(c.result)) volume = c.volume;
    EXPECT_EQ(record.volume, volume);
  }
  // Without CTRLVOLUME the volume cannot be set at all.
  auto noVolume = Secondary(kLoader & ~DSBCAPS_CTRLVOLUME);
  EXPECT_EQ(noVolume->SetVolume(-100), DSERR_CONTROLUNAVAIL);

  struct ModeCase {
    DWORD mode, apply;
    HRESULT result;
  };
  DWORD mode = DS3DMODE_NORMAL;
  // DISABLE and HEADRELATIVE are accepted; 3 is refused. As with the listener, deferred calls are
  // unsupported and unknown apply values are invalid.
  for (const ModeCase& c : {ModeCase{DS3DMODE_DISABLE, DS3D_IMMEDIATE, DS_OK},
                            ModeCase{DS3DMODE_HEADRELATIVE, DS3D_IMMEDIATE, DS_OK},
                            ModeCase{3, DS3D_IMMEDIATE, DSERR_INVALIDPARAM},
                            ModeCase{DS3DMODE_NORMAL, DS3D_DEFERRED, DSERR_UNSUPPORTED},
                            ModeCase{DS3DMODE_NORMAL, 2, DSERR_INVALIDPARAM}}) {
    EXPECT_EQ(in3d->SetMode(c.mode, c.apply), c.result) << c.mode;
    if (SUCCEEDED(c.result)) mode = c.mode;
    EXPECT_EQ(record.mode, mode);
  }

  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct PositionCase {
    float x, y, z;
    DWORD apply;
    HRESULT result;
  };
  float kept[3] = {0, 0, 0};
  // Any finite position is kept exactly as given, even ±1e9, with no clamping. An infinity or NaN
  // in any axis refuses the whole position.
  for (const PositionCase& c :
       {PositionCase{-4.9999995f, 0, 5, DS3D_IMMEDIATE, DS_OK},
        PositionCase{inf, 0, 0, DS3D_IMMEDIATE, DSERR_INVALIDPARAM},
        PositionCase{0, nan, 0, DS3D_IMMEDIATE, DSERR_INVALIDPARAM},
        PositionCase{1, 2, 3, DS3D_DEFERRED, DSERR_UNSUPPORTED},
        PositionCase{1e9f, -1e9f, 0.5f, DS3D_IMMEDIATE, DS_OK}}) {
    EXPECT_EQ(in3d->SetPosition(c.x, c.y, c.z, c.apply), c.result) << c.x;
    if (SUCCEEDED(c.result)) {
      kept[0] = c.x;
      kept[1] = c.y;
      kept[2] = c.z;
    }
    EXPECT_EQ(record.x, kept[0]);
    EXPECT_EQ(record.y, kept[1]);
    EXPECT_EQ(record.z, kept[2]);
  }
}

TEST_F(SoundModelTest, LocationComesFromTheHardwareVoicePool) {
  struct Step {
    DWORD location;  // flag asked for
    HRESULT result;
    Location where;
  };
  // A voices value of -1 means no limit on hardware voices.
  struct Case {
    const char* what;
    int voices;
    std::vector<Step> steps;
  };
  // A buffer asking for hardware takes a voice or fails with DSERR_ALLOCATED. A buffer asking for
  // neither location takes a voice while one is free and otherwise becomes software. A buffer
  // asking for software never takes a voice.
  const Case cases[] = {
      {"unlimited", -1,
       {{DSBCAPS_LOCHARDWARE, DS_OK, Location::Hardware}, {0, DS_OK, Location::Hardware},
        {DSBCAPS_LOCSOFTWARE, DS_OK, Location::Software}}},
      {"none", 0,
       {{DSBCAPS_LOCHARDWARE, DSERR_ALLOCATED, Location::Hardware},
        {0, DS_OK, Location::Software},
        {DSBCAPS_LOCSOFTWARE, DS_OK, Location::Software}}},
      {"two", 2,
       {{DSBCAPS_LOCHARDWARE, DS_OK, Location::Hardware},
        {DSBCAPS_LOCSOFTWARE, DS_OK, Location::Software},
        {0, DS_OK, Location::Hardware},
        {DSBCAPS_LOCHARDWARE, DSERR_ALLOCATED, Location::Hardware},
        {0, DS_OK, Location::Software}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The voice count is set before this case makes any buffer; kept starts empty each time.
    sound_->SetHardwareVoices(c.voices);
    std::vector<std::shared_ptr<IDirectSoundBuffer>> kept;
    for (const Step& step : c.steps) {
      std::shared_ptr<IDirectSoundBuffer> buffer;
      ASSERT_EQ(Create(kLoader | step.location, 100, kMono16, buffer), step.result);
      // A refused create gives no buffer to keep.
      if (FAILED(step.result)) continue;
      EXPECT_EQ(sound_->Buffer(sound_->BufferCount()).location, step.where);
      kept.push_back(buffer);
    }
    // Dropping every buffer must return each voice taken, however the voices were handed out.
    kept.clear();
    EXPECT_EQ(sound_->HardwareVoicesInUse(), 0) << "every voice back after release";
  }
}

}  // namespace
}  // namespace ds
