// The sound layer the launcher is written against: the DirectSound 3D calls it
// makes, as plain C++. Names and numeric values are DirectSound's published ones,
// so that the sound service reads the same here as it did on Windows.
//
// What differs from the COM original:
// - Interfaces are abstract classes held by std::shared_ptr. Releasing a
//   reference is dropping the pointer (gPrimaryBuffer = nullptr).
// - Each interface has only the operations the launcher calls.
// - Output parameters that receive an interface are cleared first and filled on
//   success, so a failed call leaves them empty.
// - 3D settings take effect at once: DS3D_DEFERRED has nothing to commit it and
//   is refused with DSERR_UNSUPPORTED.
//
// Which implementation answers is decided by the backend the program installs
// (ds/backend.h): the OpenAL Soft one in the program, a recording one in tests.
#pragma once

#include <cstdint>
#include <memory>

namespace ds {

using HRESULT = std::int32_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using WORD = std::uint16_t;
using D3DVALUE = float;

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Result codes. Failures are negative, so the launcher shows them as negative
// error numbers.
constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000Au);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u);
constexpr HRESULT DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);
constexpr HRESULT DSERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

// Cooperative levels.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// Buffer description flags.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr DWORD DSBCAPS_STATIC = 0x2;
constexpr DWORD DSBCAPS_LOCHARDWARE = 0x4;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x8;
constexpr DWORD DSBCAPS_CTRL3D = 0x10;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x8000;

constexpr DWORD DSBPLAY_LOOPING = 1;

// Limits of a secondary buffer.
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 100000;

constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;

// 3D settings.
constexpr DWORD DS3D_IMMEDIATE = 0;
constexpr DWORD DS3D_DEFERRED = 1;
constexpr DWORD DS3DMODE_NORMAL = 0;
constexpr DWORD DS3DMODE_HEADRELATIVE = 1;
constexpr DWORD DS3DMODE_DISABLE = 2;
constexpr D3DVALUE DS3D_MINROLLOFFFACTOR = 0.0f;
constexpr D3DVALUE DS3D_MAXROLLOFFFACTOR = 10.0f;
constexpr D3DVALUE DS3D_DEFAULTROLLOFFFACTOR = 1.0f;
constexpr D3DVALUE DS3D_DEFAULTMINDISTANCE = 1.0f;
constexpr D3DVALUE DS3D_DEFAULTMAXDISTANCE = 1000000000.0f;

// Speaker configuration: the speaker kind in the low byte, and for stereo
// speakers the angle between them in degrees in the high word.
constexpr DWORD DSSPEAKER_HEADPHONE = 1;
constexpr DWORD DSSPEAKER_MONO = 2;
constexpr DWORD DSSPEAKER_QUAD = 3;
constexpr DWORD DSSPEAKER_STEREO = 4;
constexpr DWORD DSSPEAKER_SURROUND = 5;
constexpr DWORD DSSPEAKER_GEOMETRY_MIN = 5;
constexpr DWORD DSSPEAKER_GEOMETRY_NARROW = 10;
constexpr DWORD DSSPEAKER_GEOMETRY_WIDE = 20;
constexpr DWORD DSSPEAKER_GEOMETRY_MAX = 180;
constexpr DWORD DSSPEAKER_COMBINED(DWORD kind, DWORD geometry) {
  return (kind & 0xFF) | ((geometry & 0xFF) << 16);
}
constexpr DWORD DSSPEAKER_CONFIG(DWORD config) { return config & 0xFF; }
constexpr DWORD DSSPEAKER_GEOMETRY(DWORD config) { return (config >> 16) & 0xFF; }

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

constexpr WORD WAVE_FORMAT_PCM = 1;

// The wave-format record, 18 bytes with no padding, as it sits in a wave file.
#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

// The buffer description. dwSize must hold the record's size on the original
// platform, 20; anything else is refused.
struct DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  WAVEFORMATEX* lpwfxFormat;
};
constexpr DWORD DSBUFFERDESC_SIZE = 20;

class IDirectSound3DListener {
 public:
  virtual ~IDirectSound3DListener() = default;
  virtual HRESULT SetRolloffFactor(D3DVALUE rolloff, DWORD apply) = 0;
};

class IDirectSound3DBuffer {
 public:
  virtual ~IDirectSound3DBuffer() = default;
  virtual HRESULT SetMode(DWORD mode, DWORD apply) = 0;
  virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
};

class IDirectSoundBuffer {
 public:
  virtual ~IDirectSoundBuffer() = default;
  // The interface queries. The listener belongs to a primary buffer created
  // with DSBCAPS_CTRL3D, the 3D interface to a secondary buffer created with it;
  // anything else answers E_NOINTERFACE. The interface shares the buffer's
  // lifetime: the buffer goes away when both references are dropped.
  virtual HRESULT QueryInterface(std::shared_ptr<IDirectSound3DListener>& listener) = 0;
  virtual HRESULT QueryInterface(std::shared_ptr<IDirectSound3DBuffer>& buffer3d) = 0;
  // format may be null to learn the size (written is then 18).
  virtual HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) = 0;
  virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
  virtual HRESULT Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* len1, void** ptr2,
                       DWORD* len2, DWORD flags) = 0;
  virtual HRESULT Unlock(void* ptr1, DWORD len1, void* ptr2, DWORD len2) = 0;
  virtual HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) = 0;
  virtual HRESULT SetVolume(LONG volume) = 0;
  virtual HRESULT Stop() = 0;
};

class IDirectSound {
 public:
  virtual ~IDirectSound() = default;
  // hwnd is the window's native handle as a 32-bit number.
  virtual HRESULT SetCooperativeLevel(std::int32_t hwnd, DWORD level) = 0;
  virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc,
                                    std::shared_ptr<IDirectSoundBuffer>& buffer,
                                    void* outer) = 0;
  virtual HRESULT SetSpeakerConfig(DWORD config) = 0;
};

// Opens a sound device through the installed backend. A null guid or the
// all-zero one selects the default device. Without an installed backend the
// answer is DSERR_NODRIVER.
HRESULT DirectSoundCreate(const GUID* guid, std::shared_ptr<IDirectSound>& device, void* outer);

// A short English text for a result code, for error messages.
const char* DSErrorDescription(HRESULT hr);

}  // namespace ds
