// The recording backend: the call log with exact arguments, the records it
// keeps, and each of its fault switches.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ds/backend.h"
#include "ds/dsound.h"
#include "ds/recording.h"

namespace ds {
namespace {

using ::testing::ElementsAre;

// Creation flags passed to CreateSoundBuffer unchanged. The backend records them and picks a
// buffer's location from them: after a hardware refusal, kRetry is created in software, and a
// refused software location refuses both kRetry and kSoftwareRow.
constexpr DWORD kHardwareRow = 0x80B6;  // what the wave loader asks for, hardware row
constexpr DWORD kSoftwareRow = 0x80BA;
constexpr DWORD kRetry = 0x80B2;        // the hardware row without the location

class RecordingTest : public ::testing::Test {
 public:  // the fault table's steps reach in through a reference
  // Each test gets its own backend with an empty log and fault table, installed so that
  // DirectSoundCreate reaches it; TearDown uninstalls it so no later test logs into it.
  void SetUp() override {
    sound_ = std::make_shared<RecordingBackend>();
    InstallBackend(sound_);
  }
  void TearDown() override { InstallBackend(nullptr); }

  // The sound service's start: device, priority level, primary buffer with 3D,
  // its listener and the rolloff factor.
  void Start() {
    const GUID zero{};
    // Start uses ASSERT inside a void helper, so a failed step returns from Start only and the
    // caller goes on with whichever pointers stayed null.
    ASSERT_EQ(DirectSoundCreate(&zero, device_, nullptr), DS_OK);
    ASSERT_EQ(device_->SetCooperativeLevel(0x1234, DSSCL_PRIORITY), DS_OK);
    // Size 20, no bytes and no format: the log shows this as "{20, 0x11, 0, 0, null}", with the
    // combined flags in hex.
    DSBUFFERDESC desc{20, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr};
    ASSERT_EQ(device_->CreateSoundBuffer(&desc, primary_, nullptr), DS_OK);
    ASSERT_EQ(primary_->QueryInterface(listener_), DS_OK);
    ASSERT_EQ(listener_->SetRolloffFactor(0.75f, DS3D_IMMEDIATE), DS_OK);
  }

  // Buffer ids count from 1 in order of successful creation and do not include the primary buffer;
  // a refused creation takes no id, so RefusalsCanAimAtOneCallOrOneObject's third buffer becomes
  // id 2.
  HRESULT Create(DWORD flags, std::shared_ptr<IDirectSoundBuffer>& buffer, DWORD bytes = 8) {
    DSBUFFERDESC desc{20, flags, bytes, 0, &format_};
    return device_->CreateSoundBuffer(&desc, buffer, nullptr);
  }

  std::shared_ptr<RecordingBackend> sound_;
  std::shared_ptr<IDirectSound> device_;
  std::shared_ptr<IDirectSoundBuffer> primary_;
  std::shared_ptr<IDirectSound3DListener> listener_;
  std::shared_ptr<IDirectSoundBuffer> buffer_;
  std::shared_ptr<IDirectSound3DBuffer> in3d_;
  // The odd cbSize lets RecordsOutliveTheObjects see that the whole format, cbSize included, is
  // copied into the record; the log prints it in decimal, so 0x6164 appears as 24932.
  WAVEFORMATEX format_{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0x6164};
};

TEST_F(RecordingTest, CallsAreRecordedWithTheirArguments) {
  Start();
  const WAVEFORMATEX primaryFormat{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 18};
  primary_->SetFormat(&primaryFormat);
  WAVEFORMATEX read{};
  DWORD written = 0;
  // Only the requested size is logged ("GetFormat(Primary, 18)"), not what the call wrote back.
  primary_->GetFormat(&read, 18, &written);
  // Speaker configs are logged as eight hex digits, so the next call's DSSPEAKER_HEADPHONE appears
  // as 0x00000001.
  device_->SetSpeakerConfig(0x00B40004);
  device_->SetSpeakerConfig(DSSPEAKER_HEADPHONE);

  std::shared_ptr<IDirectSoundBuffer> buffer;
  ASSERT_EQ(Create(kHardwareRow, buffer), DS_OK);
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD l1 = 0, l2 = 0;
  // Logged as (object, offset, bytes, flags in hex): "Lock(1, 0, 8, 0x0)". The buffer logs as its
  // id, while the device and primary buffer log by name.
  buffer->Lock(0, 8, &p1, &l1, &p2, &l2, 0);
  std::memcpy(p1, "ABCDEFGH", 8);
  buffer->Unlock(p1, l1, p2, l2);
  std::shared_ptr<IDirectSound3DBuffer> in3d;
  buffer->QueryInterface(in3d);
  buffer->SetVolume(-1600);
  in3d->SetMode(DS3DMODE_DISABLE, DS3D_IMMEDIATE);
  // The expected text keeps -4.9999995 rather than -5, so the log prints floats without rounding
  // them to fewer digits.
  in3d->SetPosition(-5.0f, 10.0f, -4.9999995f, DS3D_IMMEDIATE);
  // This deferred call is calls[16]. It is logged with DSERR_UNSUPPORTED, the only result in this
  // trace that is not DS_OK.
  in3d->SetPosition(0.25f, 0.0f, 5.0f, DS3D_DEFERRED);
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  buffer->Stop();
  // Dropping the buffer and then its 3D interface logs a single "Release(1)". The listener's
  // release is never logged, while the primary buffer and the device each log one.
  buffer = nullptr;
  in3d = nullptr;
  primary_->Stop();
  primary_ = nullptr;
  listener_ = nullptr;
  device_ = nullptr;

  EXPECT_THAT(sound_->CallTexts(),
              ElementsAre("DirectSoundCreate(default)", "SetCooperativeLevel(4660, PRIORITY)",
                          "CreateSoundBuffer({20, 0x11, 0, 0, null})",
                          "QueryInterface(Primary, IDirectSound3DListener)",
                          "SetRolloffFactor(Listener, 0.75, IMMEDIATE)",
                          "SetFormat(Primary, {1, 2, 44100, 176400, 4, 16, 18})",
                          "GetFormat(Primary, 18)", "SetSpeakerConfig(0x00B40004)",
                          "SetSpeakerConfig(0x00000001)",
                          "CreateSoundBuffer({20, 0x80B6, 8, 0, {1, 2, 44100, 176400, 4, 16, 24932}})",
                          "Lock(1, 0, 8, 0x0)", "Unlock(1, 8, 0)",
                          "QueryInterface(1, IDirectSound3DBuffer)", "SetVolume(1, -1600)",
                          "SetMode(1, DISABLE, IMMEDIATE)",
                          "SetPosition(1, -5, 10, -4.9999995, IMMEDIATE)",
                          "SetPosition(1, 0.25, 0, 5, DEFERRED)", "Play(1, 0, 0, LOOPING)",
                          "Stop(1)", "Release(1)", "Stop(Primary)", "Release(Primary)",
                          "Release(DirectSound)"));
  const std::vector<RecordedCall>& calls = sound_->Calls();
  // 23 entries in all. Index 2 is the primary buffer's creation, logged against the device object;
  // index 4 is the rolloff, logged against the primary buffer rather than a listener object.
  ASSERT_EQ(calls.size(), 23u);
  EXPECT_EQ(calls[16].op, Op::SetPosition);
  EXPECT_EQ(calls[16].object, 1);
  EXPECT_EQ(calls[16].result, DSERR_UNSUPPORTED);
  EXPECT_EQ(calls[2].object, kDeviceObject);
  EXPECT_EQ(calls[4].object, kPrimaryObject);
  for (size_t i = 0; i < calls.size(); ++i) {
    if (i != 16) {
      EXPECT_EQ(calls[i].result, DS_OK) << calls[i].text;
    }
  }
}

TEST_F(RecordingTest, RecordsOutliveTheObjects) {
  Start();
  std::shared_ptr<IDirectSoundBuffer> buffer;
  ASSERT_EQ(Create(kHardwareRow, buffer), DS_OK);
  void* p1 = nullptr;
  DWORD l1 = 0;
  ASSERT_EQ(buffer->Lock(0, 8, &p1, &l1, nullptr, nullptr, 0), DS_OK);
  std::memcpy(p1, "ABCDEFGH", 8);
  // A Lock hands out scratch memory; the record's contents stay at their zero fill until Unlock
  // copies the region back.
  EXPECT_EQ(sound_->Buffer(1).contents, std::vector<std::uint8_t>(8, 0)) << "not until Unlock";
  ASSERT_EQ(buffer->Unlock(p1, l1, nullptr, 0), DS_OK);
  ASSERT_EQ(buffer->SetVolume(-700), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  const WAVEFORMATEX primaryFormat{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 18};
  ASSERT_EQ(primary_->SetFormat(&primaryFormat), DS_OK);
  // The records stay readable after every interface is gone, with released set on each.
  buffer = nullptr;
  primary_ = nullptr;
  listener_ = nullptr;
  device_ = nullptr;

  const BufferRecord& record = sound_->Buffer(1);
  EXPECT_TRUE(record.released);
  EXPECT_EQ(record.flags, kHardwareRow);
  EXPECT_EQ(record.location, Location::Hardware);
  EXPECT_EQ(std::string(record.contents.begin(), record.contents.end()), "ABCDEFGH");
  EXPECT_EQ(record.volume, -700);
  EXPECT_TRUE(record.playing);
  EXPECT_TRUE(record.looping);
  EXPECT_EQ(record.format.cbSize, 0x6164);

  const DeviceRecord& device = sound_->Device();
  EXPECT_TRUE(device.created);
  EXPECT_TRUE(device.released);
  EXPECT_TRUE(device.primaryReleased);
  EXPECT_EQ(device.cooperativeLevel, DSSCL_PRIORITY);
  EXPECT_EQ(device.rolloffFactor, 0.75f);
  ASSERT_TRUE(device.primaryFormat.has_value());
  // Compares the first 18 bytes of the stored primary format with the format that was set.
  EXPECT_EQ(std::memcmp(&*device.primaryFormat, &primaryFormat, 18), 0);
  // BufferCount does not count the primary buffer, and Buffer(n) throws std::out_of_range for an
  // id never made.
  EXPECT_EQ(sound_->BufferCount(), 1);
  EXPECT_THROW(sound_->Buffer(2), std::out_of_range);
}

// Each refusal: the refused call returns the code, is logged with it, and
// changes nothing.
TEST_F(RecordingTest, EachOperationCanBeRefused) {
  // One refused operation: the error code it must return, the call that makes it, and a check that
  // the refusal left the records and pointers as they were.
  struct Case {
    const char* what;
    Op op;
    HRESULT code;
    std::function<HRESULT(RecordingTest&)> call;
    std::function<bool(RecordingTest&)> unchanged;
  };
  // Static, so the table is built once; each lambda reaches the fixture through the reference it
  // is given.
  static const std::vector<Case> cases = {
      {"device", Op::DirectSoundCreate, DSERR_NODRIVER,
       [](RecordingTest& t) { return DirectSoundCreate(nullptr, t.device_, nullptr); },
       [](RecordingTest& t) { return t.device_ == nullptr && !t.sound_->Device().created; }},
      {"cooperative level", Op::SetCooperativeLevel, DSERR_INVALIDPARAM,
       [](RecordingTest& t) { return t.device_->SetCooperativeLevel(1, DSSCL_EXCLUSIVE); },
       [](RecordingTest& t) { return t.sound_->Device().cooperativeLevel == DSSCL_PRIORITY; }},
      {"listener", Op::QueryListener, E_NOINTERFACE,
       [](RecordingTest& t) { return t.primary_->QueryInterface(t.listener_); },
       [](RecordingTest& t) { return t.listener_ == nullptr; }},
      {"creation", Op::CreateSoundBuffer, DSERR_OUTOFMEMORY,
       [](RecordingTest& t) {
         std::shared_ptr<IDirectSoundBuffer> b;
         return t.Create(kSoftwareRow, b);
       },
       [](RecordingTest& t) { return t.sound_->BufferCount() == 1; }},
      {"speaker config", Op::SetSpeakerConfig, DSERR_INVALIDPARAM,
       [](RecordingTest& t) { return t.device_->SetSpeakerConfig(DSSPEAKER_HEADPHONE); },
       [](RecordingTest& t) { return t.sound_->Device().speakerConfig != DSSPEAKER_HEADPHONE; }},
      {"get format", Op::GetFormat, DSERR_GENERIC,
       [](RecordingTest& t) {
         WAVEFORMATEX f{};
         DWORD n = 0;
         HRESULT hr = t.primary_->GetFormat(&f, 18, &n);
         // Returns DS_OK, and so fails the comparison with the code, if the refused call wrote
         // anything into the size or the format.
         return n == 0 && f.nSamplesPerSec == 0 ? hr : DS_OK;
       },
       [](RecordingTest&) { return true; }},
      {"set format", Op::SetFormat, DSERR_BADFORMAT,
       [](RecordingTest& t) {
         const WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 18};
         return t.primary_->SetFormat(&f);
       },
       [](RecordingTest& t) { return !t.sound_->Device().primaryFormat.has_value(); }},
      {"rolloff", Op::SetRolloffFactor, DSERR_GENERIC,
       [](RecordingTest& t) { return t.listener_->SetRolloffFactor(2.0f, DS3D_IMMEDIATE); },
       [](RecordingTest& t) { return t.sound_->Device().rolloffFactor == 0.75f; }},
      {"3D interface", Op::Query3DBuffer, E_NOINTERFACE,
       [](RecordingTest& t) { return t.buffer_->QueryInterface(t.in3d_); },
       [](RecordingTest& t) { return t.in3d_ == nullptr; }},
      {"lock", Op::Lock, DSERR_INVALIDCALL,
       [](RecordingTest& t) {
         // Both outputs start non-null and non-zero, so the check proves that a refused Lock
         // clears them to null and zero.
         void* p1 = &p1;
         DWORD l1 = 9;
         HRESULT hr = t.buffer_->Lock(0, 8, &p1, &l1, nullptr, nullptr, 0);
         return p1 == nullptr && l1 == 0 ? hr : DS_OK;
       },
       [](RecordingTest& t) {
         void* p1 = nullptr;
         DWORD l1 = 0;
         // With the Lock refused, nothing is locked, and the test expects Unlock to answer
         // DSERR_INVALIDCALL.
         return t.buffer_->Unlock(p1, l1, nullptr, 0) == DSERR_INVALIDCALL;
       }},
      {"unlock", Op::Unlock, DSERR_INVALIDPARAM,
       [](RecordingTest& t) {
         void* p1 = nullptr;
         DWORD l1 = 0;
         t.buffer_->Lock(0, 8, &p1, &l1, nullptr, nullptr, 0);
         // Fills the locked region with 0x55; since the Unlock is refused, the record must keep
         // its zero contents.
         std::memset(p1, 0x55, l1);
         return t.buffer_->Unlock(p1, l1, nullptr, 0);
       },
       [](RecordingTest& t) { return t.sound_->Buffer(1).contents == std::vector<std::uint8_t>(8, 0); }},
      {"play", Op::Play, DSERR_BUFFERLOST,
       [](RecordingTest& t) { return t.buffer_->Play(0, 0, DSBPLAY_LOOPING); },
       [](RecordingTest& t) { return !t.sound_->Buffer(1).playing; }},
      {"stop", Op::Stop, DSERR_GENERIC,
       [](RecordingTest& t) {
         // Drops the Stop refusal the loop has already set so that Play can succeed, then sets the
         // refusal again, leaving the buffer recorded as playing.
         t.sound_->ClearFaults();
         t.buffer_->Play(0, 0, DSBPLAY_LOOPING);
         t.sound_->Refuse(Op::Stop, DSERR_GENERIC);
         return t.buffer_->Stop();
       },
       [](RecordingTest& t) { return t.sound_->Buffer(1).playing; }},
      {"volume", Op::SetVolume, DSERR_CONTROLUNAVAIL,
       [](RecordingTest& t) { return t.buffer_->SetVolume(-100); },
       [](RecordingTest& t) { return t.sound_->Buffer(1).volume == 0; }},
      {"mode", Op::SetMode, DSERR_GENERIC,
       [](RecordingTest& t) { return t.in3d_->SetMode(DS3DMODE_DISABLE, DS3D_IMMEDIATE); },
       [](RecordingTest& t) { return t.sound_->Buffer(1).mode == DS3DMODE_NORMAL; }},
      {"position", Op::SetPosition, DSERR_GENERIC,
       [](RecordingTest& t) { return t.in3d_->SetPosition(5, 0, 0, DS3D_IMMEDIATE); },
       [](RecordingTest& t) { return t.sound_->Buffer(1).x == 0.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // TearDown then SetUp gives each case a new backend, log and fault table; the pointers are
    // cleared so that no object from the previous case is used.
    TearDown();
    SetUp();
    device_ = nullptr;
    primary_ = nullptr;
    listener_ = nullptr;
    buffer_ = nullptr;
    in3d_ = nullptr;
    // Except for the device case, every case builds the chain up to buffer 1. In the Query3DBuffer
    // case in3d_ is left empty so that the refused query is the call that would fill it.
    if (c.op != Op::DirectSoundCreate) {
      Start();
      ASSERT_EQ(Create(kHardwareRow, buffer_), DS_OK);
      if (c.op != Op::Query3DBuffer) {
        ASSERT_EQ(buffer_->QueryInterface(in3d_), DS_OK);
      }
      // Drops the listener Start made, so the check can tell that the refused query left the
      // pointer null.
      if (c.op == Op::QueryListener) listener_ = nullptr;
    }
    // Set only after set-up, so no set-up call meets the refusal.
    sound_->Refuse(c.op, c.code);
    EXPECT_EQ(c.call(*this), c.code);
    EXPECT_TRUE(c.unchanged(*this));
    bool logged = false;
    for (const RecordedCall& call : sound_->Calls()) {
      if (call.op == c.op && call.result == c.code) logged = true;
    }
    EXPECT_TRUE(logged);
  }
}

TEST_F(RecordingTest, RefusalsCanAimAtOneCallOrOneObject) {
  Start();
  // The third argument aims the refusal at the second matching call counted from now, so four
  // creations give OK, ALLOCATED, OK, OK.
  sound_->Refuse(Op::CreateSoundBuffer, DSERR_ALLOCATED, 2);
  std::vector<HRESULT> results;
  std::vector<std::shared_ptr<IDirectSoundBuffer>> buffers(4);
  for (auto& b : buffers) results.push_back(Create(kHardwareRow, b));
  // Counted from when the rule was set: the primary buffer made before is not.
  EXPECT_THAT(results, ElementsAre(DS_OK, DSERR_ALLOCATED, DS_OK, DS_OK));
  // Drops the empty slot so buffers[0..2] hold ids 1, 2 and 3.
  buffers.erase(buffers.begin() + 1);

  // A call number of 0 with object 2 refuses every SetPosition on id 2, so both calls on the
  // second buffer fail.
  sound_->Refuse(Op::SetPosition, DSERR_GENERIC, 0, 2);
  sound_->Refuse(Op::Play, DSERR_BUFFERLOST, 2);
  std::vector<HRESULT> positions, plays;
  for (int id = 1; id <= 3; ++id) {
    std::shared_ptr<IDirectSound3DBuffer> in3d;
    ASSERT_EQ(buffers[static_cast<size_t>(id - 1)]->QueryInterface(in3d), DS_OK);
    positions.push_back(in3d->SetPosition(1, 0, 0, DS3D_IMMEDIATE));
    positions.push_back(in3d->SetPosition(2, 0, 0, DS3D_IMMEDIATE));
    plays.push_back(buffers[static_cast<size_t>(id - 1)]->Play(0, 0, DSBPLAY_LOOPING));
  }
  EXPECT_THAT(positions, ElementsAre(DS_OK, DS_OK, DSERR_GENERIC, DSERR_GENERIC, DS_OK, DS_OK));
  EXPECT_THAT(plays, ElementsAre(DS_OK, DSERR_BUFFERLOST, DS_OK));
  // Both positions on id 2 were refused, so its x stays 0; id 3 keeps 2.0 from its last call.
  EXPECT_EQ(sound_->Buffer(2).x, 0.0f);
  EXPECT_EQ(sound_->Buffer(3).x, 2.0f);

  sound_->ClearFaults();
  std::shared_ptr<IDirectSoundBuffer> more;
  EXPECT_EQ(Create(kHardwareRow, more), DS_OK);
}

TEST_F(RecordingTest, HardwareRefusalLeavesTheSoftwareRetry) {
  Start();
  // One hardware voice: the first buffer takes it, and the second hardware request gets
  // DSERR_ALLOCATED with its pointer left null.
  sound_->SetHardwareVoices(1);
  std::shared_ptr<IDirectSoundBuffer> first, second, retry;
  ASSERT_EQ(Create(kHardwareRow, first), DS_OK);
  EXPECT_EQ(sound_->HardwareVoicesInUse(), 1);
  EXPECT_EQ(Create(kHardwareRow, second), DSERR_ALLOCATED);
  EXPECT_EQ(second, nullptr);
  ASSERT_EQ(Create(kRetry, retry), DS_OK);
  // The refused buffer took no id, so the software retry is record 2.
  EXPECT_EQ(sound_->Buffer(2).location, Location::Software);

  // 0 = none left, also for a device already made.
  first = nullptr;
  // With 0, the limit holds even after the first buffer's voice was released; with -1 below, the
  // hardware request succeeds again.
  sound_->SetHardwareVoices(0);
  EXPECT_EQ(Create(kHardwareRow, second), DSERR_ALLOCATED);
  sound_->SetHardwareVoices(-1);
  EXPECT_EQ(Create(kHardwareRow, second), DS_OK);

  // A refused software location refuses the retry and a software request, not
  // the hardware one.
  sound_->RefuseSoftwareLocation(DSERR_OUTOFMEMORY);
  std::shared_ptr<IDirectSoundBuffer> software, hardware;
  EXPECT_EQ(Create(kSoftwareRow, software), DSERR_OUTOFMEMORY);
  EXPECT_EQ(Create(kHardwareRow, hardware), DS_OK);
  sound_->SetHardwareVoices(0);
  EXPECT_EQ(Create(kRetry, software), DSERR_OUTOFMEMORY);
  EXPECT_EQ(software, nullptr);
}

TEST_F(RecordingTest, SplitLocksHandOutTwoRegionsThatFillTheBufferInOrder) {
  Start();
  struct Case {
    DWORD split;
    DWORD len1, len2;
  };
  // A split inside the buffer gives regions of split and 100 minus split, so 37 gives 37 and 63. A
  // split of 0, 100 or more gives one region of all 100 bytes.
  for (const Case& c : {Case{0, 100, 0}, Case{1, 1, 99}, Case{37, 37, 63}, Case{99, 99, 1},
                        Case{100, 100, 0}, Case{250, 100, 0}}) {
    SCOPED_TRACE(c.split);
    sound_->SplitLocks(c.split);
    std::shared_ptr<IDirectSoundBuffer> buffer;
    ASSERT_EQ(Create(kSoftwareRow, buffer, 100), DS_OK);
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD l1 = 0, l2 = 0;
    ASSERT_EQ(buffer->Lock(0, 100, &p1, &l1, &p2, &l2, 0), DS_OK);
    EXPECT_EQ(l1, c.len1);
    EXPECT_EQ(l2, c.len2);
    std::vector<std::uint8_t> samples(100);
    // Every byte differs from its neighbours, so regions copied back out of order or at the wrong
    // offset change the contents.
    for (int i = 0; i < 100; ++i) samples[static_cast<size_t>(i)] = static_cast<std::uint8_t>(200 - i);
    std::memcpy(p1, samples.data(), l1);
    if (l2 != 0) std::memcpy(p2, samples.data() + l1, l2);
    ASSERT_EQ(buffer->Unlock(p1, l1, p2, l2), DS_OK);
    // The buffer just created has the highest id, which is BufferCount().
    EXPECT_EQ(sound_->Buffer(sound_->BufferCount()).contents, samples);
    EXPECT_EQ(sound_->Calls().back().text,
              "Unlock(" + std::to_string(sound_->BufferCount()) + ", " + std::to_string(c.len1) +
                  ", " + std::to_string(c.len2) + ")");
  }
}

TEST_F(RecordingTest, GuidsAndOuterObjectsAreRecorded) {
  const GUID other{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  int outer = 0;
  // A given GUID is logged in braces, in its usual hyphenated hex form.
  EXPECT_EQ(DirectSoundCreate(&other, device_, nullptr), DS_OK);
  // An outer object is refused with DSERR_NOAGGREGATION and device_ is cleared; the log shows the
  // first device's Release before the refused create's own entry.
  EXPECT_EQ(DirectSoundCreate(nullptr, device_, &outer), DSERR_NOAGGREGATION);
  EXPECT_EQ(device_, nullptr);
  EXPECT_THAT(sound_->CallTexts(),
              ElementsAre("DirectSoundCreate({12345678-9ABC-DEF0-0102-030405060708})",
                          "Release(DirectSound)", "DirectSoundCreate(default, outer)"));
  // ClearCalls empties only the log.
  sound_->ClearCalls();
  EXPECT_TRUE(sound_->Calls().empty());
}

}  // namespace
}  // namespace ds
