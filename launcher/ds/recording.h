// A sound backend for tests: it plays nothing, records every call with its
// arguments and result, keeps the state of each buffer (contents written through
// Lock and Unlock, play state, volume, mode, position), and refuses calls on
// request.
//
//   auto sound = std::make_shared<ds::RecordingBackend>();
//   ds::InstallBackend(sound);
//   sound->Refuse(ds::Op::CreateSoundBuffer, ds::DSERR_ALLOCATED, 2);  // the 2nd creation
//   ... run the code under test ...
//   EXPECT_THAT(sound->CallTexts(), ElementsAre("DirectSoundCreate(default)", ...));
//
// Call texts name the object first: "Primary" for the primary buffer,
// "Listener" for its 3D listener, and the number of a secondary buffer (1 for the
// first one the backend made, its 3D interface included). Examples:
//   DirectSoundCreate(default)
//   SetCooperativeLevel(1234, PRIORITY)
//   CreateSoundBuffer({20, 0x80B6, 1000, 0, {1, 1, 22050, 44100, 2, 16, 0}})
//   CreateSoundBuffer({20, 0x11, 0, 0, null})
//   SetSpeakerConfig(0x00B40004)
//   QueryInterface(Primary, IDirectSound3DListener)
//   QueryInterface(1, IDirectSound3DBuffer)
//   GetFormat(Primary, 18)            SetFormat(Primary, {1, 2, 44100, 176400, 4, 16, 18})
//   Lock(1, 0, 1000, 0)               Unlock(1, 600, 400)
//   Play(1, 0, 0, LOOPING)            Stop(1)            SetVolume(1, -700)
//   SetRolloffFactor(Listener, 0.75, IMMEDIATE)
//   SetMode(1, DISABLE, IMMEDIATE)    SetPosition(1, 5, 0, -4.9999995, IMMEDIATE)
//   Release(1)   Release(Primary)   Release(DirectSound)   (the last reference dropped)
// Floats are written in their shortest exact form, flags in hexadecimal.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ds/backend.h"
#include "ds/model.h"

namespace ds {

enum class Op {
  DirectSoundCreate,
  SetCooperativeLevel,
  CreateSoundBuffer,
  SetSpeakerConfig,
  QueryListener,
  Query3DBuffer,
  GetFormat,
  SetFormat,
  Lock,
  Unlock,
  Play,
  SetVolume,
  Stop,
  SetRolloffFactor,
  SetMode,
  SetPosition,
  Release,
};

// Objects as calls and faults name them: the device, the primary buffer with
// its listener, or a secondary buffer by its number (1, 2, ...).
constexpr int kDeviceObject = 0;
constexpr int kPrimaryObject = -1;
constexpr int kAnyObject = -2;

struct RecordedCall {
  Op op;
  int object;
  std::string text;
  HRESULT result;
};

// A secondary buffer as it stands now, or stood when it was released. contents
// are the bytes as of the last Unlock.
struct BufferRecord {
  int id = 0;
  DWORD flags = 0;
  Location location = Location::Software;
  WAVEFORMATEX format{};
  std::vector<std::uint8_t> contents;
  bool playing = false;
  bool looping = false;
  LONG volume = DSBVOLUME_MAX;
  DWORD mode = DS3DMODE_NORMAL;
  D3DVALUE x = 0.0f, y = 0.0f, z = 0.0f;
  bool released = false;
};

// The device, its primary buffer and listener as they stand now.
struct DeviceRecord {
  bool created = false;          // a device was made
  bool released = false;         // its last reference was dropped
  DWORD cooperativeLevel = 0;
  DWORD speakerConfig = 0;
  D3DVALUE rolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
  bool primaryCreated = false;
  bool primaryReleased = false;
  bool primaryPlaying = false;
  std::optional<WAVEFORMATEX> primaryFormat;  // what SetFormat stored
};

class RecordingBackend : public Backend {
 public:
  RecordingBackend();
  ~RecordingBackend() override;

  HRESULT DirectSoundCreate(const GUID* guid, std::shared_ptr<IDirectSound>& device,
                            void* outer) override;

  // --- Faults. Each refusal is recorded like any other call.
  // Refuse op with code: every call (nth 0) or only the nth matching call,
  // counted from 1 per rule; on every object or only on one.
  //   no device:                 Refuse(Op::DirectSoundCreate, DSERR_NODRIVER)
  //   refused cooperative level: Refuse(Op::SetCooperativeLevel, DSERR_INVALIDPARAM)
  //   primary buffer without 3D: Refuse(Op::QueryListener, E_NOINTERFACE)
  void Refuse(Op op, HRESULT code, int nth = 0, int object = kAnyObject);
  // Hardware voices of the device (live and future): below 0 unlimited (the
  // start), 0 none left. A hardware request beyond them gets DSERR_ALLOCATED.
  void SetHardwareVoices(int count);
  // Refuses every buffer that would be placed in software.
  void RefuseSoftwareLocation(HRESULT code);
  // Hands out a lock that fits in the buffer as two regions, the first one
  // firstLength bytes long (0: one region, as normal).
  void SplitLocks(DWORD firstLength);
  // The format the primary buffer reports before any SetFormat.
  void SetDeviceFormat(const WAVEFORMATEX& format);
  void ClearFaults();

  // --- What happened.
  const std::vector<RecordedCall>& Calls() const;
  std::vector<std::string> CallTexts() const;
  void ClearCalls();
  int BufferCount() const;
  // 1 .. BufferCount(); the reference stays valid while the backend lives.
  const BufferRecord& Buffer(int id) const;
  const DeviceRecord& Device() const;
  int HardwareVoicesInUse() const;

  struct Recorder;

 private:
  std::shared_ptr<Recorder> recorder_;
};

}  // namespace ds
