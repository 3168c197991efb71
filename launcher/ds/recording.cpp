/*
 * A test sound backend that runs the real buffer and device logic while logging each call and
 * mirroring the resulting state into plain records. Each Recording class overrides the public
 * calls and passes the call's text and a lambda calling the base class through its own Run. That
 * Run goes to Recorder::Run, which logs the call, applies any matching fault rule, runs the body
 * only if no fault fires, and stores the result. The wrapper then publishes the object's state
 * into its BufferRecord or DeviceRecord. The backend and every object share one Recorder through
 * shared_ptr, so logging still works in whichever is destroyed last.
 */
#include "ds/recording.h"

#include <charconv>
#include <deque>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace ds {

// ---------------------------------------------------------------------------
// The log, the fault rules and the records, shared by the backend and every
// object it made, so that they outlive whichever goes first.

struct RecordingBackend::Recorder {
  // A refusal rule: nth 0 matches every call and nth N only the Nth matching call; seen counts the
  // calls this rule has matched so far.
  struct Rule {
    Op op;
    HRESULT code;
    int nth;
    int object;
    int seen = 0;
  };

  std::vector<RecordedCall> calls;
  std::vector<Rule> rules;
  // Below 0 means unlimited; this value is passed to each DeviceShared when DirectSoundCreate
  // makes it.
  int hardwareVoices = -1;
  HRESULT softwareRefusal = DS_OK;
  // 0 hands out one lock region; any other value becomes the first region's length through
  // FirstRegionLength.
  DWORD lockSplit = 0;
  // PCM, 2 channels, 22050 Hz, 16 bits: block align 2×2 = 4 bytes, so 22050×4 = 88200 bytes a
  // second.
  WAVEFORMATEX deviceFormat{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
  std::deque<BufferRecord> buffers;  // references stay valid as it grows
  DeviceRecord device;
  // Weak, so the backend does not keep a released device's voices alive; SetHardwareVoices and
  // HardwareVoicesInUse reach a live device through it.
  std::weak_ptr<DeviceShared> shared;

  // Every matching rule counts the call, even after an earlier rule has chosen a fault, so each
  // rule's nth stays in step; the first rule that fires wins. With rules on Lock for nth 1 and nth
  // 2, the first Lock fires the first rule, and the second Lock fires the second rule.
  HRESULT Fault(Op op, int object) {
    HRESULT fault = DS_OK;
    for (Rule& rule : rules) {
      if (rule.op != op) continue;
      if (rule.object != kAnyObject && rule.object != object) continue;
      ++rule.seen;
      // The increment above must come before this skip, or a rule listed after a firing rule would
      // miss counts.
      if (FAILED(fault)) continue;
      if (rule.nth == 0 || rule.nth == rule.seen) fault = rule.code;
    }
    return fault;
  }

  // Records the call before running it, so that anything the call itself sets
  // off (a reference it drops) is logged after it.
  template <typename Body>
  HRESULT Run(Op op, int object, std::string text, Body body) {
    // An index rather than a reference: the body can log more calls (a Release from a reference it
    // drops), which may reallocate the vector.
    const size_t index = calls.size();
    calls.push_back({op, object, std::move(text), DS_OK});
    // A refused call never reaches the body, so the real object's state stays unchanged and the
    // log shows the fault code.
    HRESULT hr = Fault(op, object);
    if (SUCCEEDED(hr)) hr = body();
    calls[index].result = hr;
    return hr;
  }

  // For events that cannot be refused, such as a destructor's Release; no rule is checked and the
  // result is DS_OK.
  void Note(Op op, int object, std::string text) {
    calls.push_back({op, object, std::move(text), DS_OK});
  }
};

namespace {

using Recorder = RecordingBackend::Recorder;

// --- Argument texts.

std::string Num(long long v) { return std::to_string(v); }

// Width 0 adds no padding, so Hex(0x11) gives "0x11", while Hex(0x00B40004, 8) keeps the leading
// zeros: "0x00B40004".
std::string Hex(DWORD v, int width = 0) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", width, v);
  return text;
}

// to_chars without a precision gives the shortest text that reads back to the same float, e.g.
// "0.75" or "-4.9999995".
std::string Float(D3DVALUE v) {
  char text[32];
  auto result = std::to_chars(text, text + sizeof text, v);
  return std::string(text, result.ptr);
}

// Values outside the known set are written in decimal, so odd arguments still show up in the log.
std::string Level(DWORD level) {
  switch (level) {
    case DSSCL_NORMAL: return "NORMAL";
    case DSSCL_PRIORITY: return "PRIORITY";
    case DSSCL_EXCLUSIVE: return "EXCLUSIVE";
    case DSSCL_WRITEPRIMARY: return "WRITEPRIMARY";
    default: return Num(level);
  }
}

std::string Apply(DWORD apply) {
  switch (apply) {
    case DS3D_IMMEDIATE: return "IMMEDIATE";
    case DS3D_DEFERRED: return "DEFERRED";
    default: return Num(apply);
  }
}

std::string Mode(DWORD mode) {
  switch (mode) {
    case DS3DMODE_NORMAL: return "NORMAL";
    case DS3DMODE_HEADRELATIVE: return "HEADRELATIVE";
    case DS3DMODE_DISABLE: return "DISABLE";
    default: return Num(mode);
  }
}

// Only 0 and exactly DSBPLAY_LOOPING get names; any other combination is written in hexadecimal.
std::string PlayFlags(DWORD flags) {
  if (flags == 0) return "0";
  if (flags == DSBPLAY_LOOPING) return "LOOPING";
  return Hex(flags);
}

// The fields in declaration order, including cbSize, e.g. "{1, 2, 44100, 176400, 4, 16, 18}".
std::string FormatText(const WAVEFORMATEX* format) {
  if (format == nullptr) return "null";
  WAVEFORMATEX f = *format;
  return "{" + Num(f.wFormatTag) + ", " + Num(f.nChannels) + ", " + Num(f.nSamplesPerSec) + ", " +
         Num(f.nAvgBytesPerSec) + ", " + Num(f.nBlockAlign) + ", " + Num(f.wBitsPerSample) + ", " +
         Num(f.cbSize) + "}";
}

std::string DescText(const DSBUFFERDESC* desc) {
  if (desc == nullptr) return "null";
  return "{" + Num(desc->dwSize) + ", " + Hex(desc->dwFlags) + ", " + Num(desc->dwBufferBytes) +
         ", " + Num(desc->dwReserved) + ", " + FormatText(desc->lpwfxFormat) + "}";
}

// The braced form needs 38 characters plus the terminator, which fits in 48.
std::string Guid(const GUID* guid) {
  if (IsDefaultDevice(guid)) return "default";
  char text[48];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                guid->Data1, guid->Data2, guid->Data3, guid->Data4[0], guid->Data4[1],
                guid->Data4[2], guid->Data4[3], guid->Data4[4], guid->Data4[5], guid->Data4[6],
                guid->Data4[7]);
  return text;
}

// A non-null aggregation pointer is only noted as ", outer"; its value is never written.
std::string Outer(void* outer) { return outer != nullptr ? ", outer" : ""; }

// --- The objects.

class RecordingBuffer final : public SecondaryBuffer {
 public:
  // The record must already exist: MakeSecondary appends it before constructing the buffer. The
  // contents start as the buffer's initial data.
  RecordingBuffer(std::shared_ptr<DeviceShared> device, const DSBUFFERDESC& desc, Location where,
                  std::shared_ptr<Recorder> recorder, int id)
      : SecondaryBuffer(std::move(device), desc, where), recorder_(std::move(recorder)), id_(id) {
    Publish();
    Record().contents = state().data;
  }

  // Logged by Note rather than Run, because a destructor cannot fail; the record keeps the last
  // published state, marked released.
  ~RecordingBuffer() override {
    recorder_->Note(Op::Release, id_, "Release(" + Num(id_) + ")");
    Record().released = true;
  }

  // The output is cleared before Run, so a refused call hands back null without the base class
  // ever running.
  HRESULT QueryInterface(std::shared_ptr<IDirectSound3DListener>& listener) override {
    listener = nullptr;
    return Run(Op::QueryListener, "QueryInterface(" + Num(id_) + ", IDirectSound3DListener)",
               [&] { return SecondaryBuffer::QueryInterface(listener); });
  }
  HRESULT QueryInterface(std::shared_ptr<IDirectSound3DBuffer>& buffer3d) override {
    buffer3d = nullptr;
    return Run(Op::Query3DBuffer, "QueryInterface(" + Num(id_) + ", IDirectSound3DBuffer)",
               [&] { return SecondaryBuffer::QueryInterface(buffer3d); });
  }
  HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) override {
    return Run(Op::GetFormat, "GetFormat(" + Num(id_) + ", " + Num(size) + ")",
               [&] { return SecondaryBuffer::GetFormat(format, size, written); });
  }
  HRESULT SetFormat(const WAVEFORMATEX* format) override {
    return Run(Op::SetFormat, "SetFormat(" + Num(id_) + ", " + FormatText(format) + ")",
               [&] { return SecondaryBuffer::SetFormat(format); });
  }
  HRESULT Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* len1, void** ptr2, DWORD* len2,
               DWORD flags) override {
    // The lock outputs are cleared the same way, so a refused Lock leaves no stale pointers or
    // lengths.
    ClearLockOutputs(ptr1, len1, ptr2, len2);
    return Run(Op::Lock,
               "Lock(" + Num(id_) + ", " + Num(offset) + ", " + Num(bytes) + ", " + Hex(flags) + ")",
               [&] { return SecondaryBuffer::Lock(offset, bytes, ptr1, len1, ptr2, len2, flags); });
  }
  // The contents are copied only once no lock remains open, and even when Unlock failed.
  HRESULT Unlock(void* ptr1, DWORD len1, void* ptr2, DWORD len2) override {
    HRESULT hr =
        Run(Op::Unlock, "Unlock(" + Num(id_) + ", " + Num(len1) + ", " + Num(len2) + ")",
            [&] { return SecondaryBuffer::Unlock(ptr1, len1, ptr2, len2); });
    // What was written becomes the contents when the lock ends.
    if (!locked()) Record().contents = state().data;
    return hr;
  }
  HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) override {
    return Run(Op::Play,
               "Play(" + Num(id_) + ", " + Num(reserved1) + ", " + Num(priority) + ", " +
                   PlayFlags(flags) + ")",
               [&] { return SecondaryBuffer::Play(reserved1, priority, flags); });
  }
  HRESULT SetVolume(LONG volume) override {
    return Run(Op::SetVolume, "SetVolume(" + Num(id_) + ", " + Num(volume) + ")",
               [&] { return SecondaryBuffer::SetVolume(volume); });
  }
  HRESULT Stop() override {
    return Run(Op::Stop, "Stop(" + Num(id_) + ")", [&] { return SecondaryBuffer::Stop(); });
  }
  HRESULT SetMode(DWORD mode, DWORD apply) override {
    return Run(Op::SetMode, "SetMode(" + Num(id_) + ", " + Mode(mode) + ", " + Apply(apply) + ")",
               [&] { return SecondaryBuffer::SetMode(mode, apply); });
  }
  HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override {
    return Run(Op::SetPosition,
               "SetPosition(" + Num(id_) + ", " + Float(x) + ", " + Float(y) + ", " + Float(z) +
                   ", " + Apply(apply) + ")",
               [&] { return SecondaryBuffer::SetPosition(x, y, z, apply); });
  }

 protected:
  // After SplitLocks(600), a Lock(1, 0, 1000, 0) comes back as two regions of 600 and 400 bytes,
  // so the caller's Unlock(1, 600, 400) is logged.
  DWORD FirstRegionLength(DWORD, DWORD bytes) const override {
    return recorder_->lockSplit != 0 ? recorder_->lockSplit : bytes;
  }

 private:
  // Ids start at 1 and index the deque at id-1; deque growth keeps earlier records' references
  // valid.
  BufferRecord& Record() { return recorder_->buffers[static_cast<size_t>(id_ - 1)]; }

  void Publish() {
    const SecondaryState& s = state();
    BufferRecord& r = Record();
    r.flags = s.flags;
    r.location = s.location;
    r.format = s.format;
    r.playing = s.playing;
    r.looping = s.looping;
    r.volume = s.volume;
    r.mode = s.mode;
    r.x = s.x;
    r.y = s.y;
    r.z = s.z;
  }

  // Publishes after every call, refused or not, so the record always matches the real buffer's
  // state.
  template <typename Body>
  HRESULT Run(Op op, std::string text, Body body) {
    HRESULT hr = recorder_->Run(op, id_, std::move(text), body);
    Publish();
    return hr;
  }

  std::shared_ptr<Recorder> recorder_;
  int id_;
};

class RecordingPrimary final : public PrimaryBuffer {
 public:
  RecordingPrimary(std::shared_ptr<DeviceShared> device, DWORD flags,
                   std::shared_ptr<Recorder> recorder)
      : PrimaryBuffer(std::move(device), flags), recorder_(std::move(recorder)) {
    // The primary's fields are reset at creation so that a new primary does not show an earlier
    // primary's stored format or released flag.
    recorder_->device.primaryCreated = true;
    recorder_->device.primaryReleased = false;
    recorder_->device.primaryFormat.reset();
    Publish();
  }

  ~RecordingPrimary() override {
    recorder_->Note(Op::Release, kPrimaryObject, "Release(Primary)");
    recorder_->device.primaryReleased = true;
  }

  HRESULT QueryInterface(std::shared_ptr<IDirectSound3DListener>& listener) override {
    listener = nullptr;
    return Run(Op::QueryListener, "QueryInterface(Primary, IDirectSound3DListener)",
               [&] { return PrimaryBuffer::QueryInterface(listener); });
  }
  HRESULT QueryInterface(std::shared_ptr<IDirectSound3DBuffer>& buffer3d) override {
    buffer3d = nullptr;
    return Run(Op::Query3DBuffer, "QueryInterface(Primary, IDirectSound3DBuffer)",
               [&] { return PrimaryBuffer::QueryInterface(buffer3d); });
  }
  HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) override {
    return Run(Op::GetFormat, "GetFormat(Primary, " + Num(size) + ")",
               [&] { return PrimaryBuffer::GetFormat(format, size, written); });
  }
  HRESULT SetFormat(const WAVEFORMATEX* format) override {
    return Run(Op::SetFormat, "SetFormat(Primary, " + FormatText(format) + ")",
               [&] { return PrimaryBuffer::SetFormat(format); });
  }
  HRESULT Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* len1, void** ptr2, DWORD* len2,
               DWORD flags) override {
    ClearLockOutputs(ptr1, len1, ptr2, len2);
    return Run(Op::Lock,
               "Lock(Primary, " + Num(offset) + ", " + Num(bytes) + ", " + Hex(flags) + ")",
               [&] { return PrimaryBuffer::Lock(offset, bytes, ptr1, len1, ptr2, len2, flags); });
  }
  HRESULT Unlock(void* ptr1, DWORD len1, void* ptr2, DWORD len2) override {
    return Run(Op::Unlock, "Unlock(Primary, " + Num(len1) + ", " + Num(len2) + ")",
               [&] { return PrimaryBuffer::Unlock(ptr1, len1, ptr2, len2); });
  }
  HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) override {
    return Run(Op::Play,
               "Play(Primary, " + Num(reserved1) + ", " + Num(priority) + ", " + PlayFlags(flags) +
                   ")",
               [&] { return PrimaryBuffer::Play(reserved1, priority, flags); });
  }
  HRESULT SetVolume(LONG volume) override {
    return Run(Op::SetVolume, "SetVolume(Primary, " + Num(volume) + ")",
               [&] { return PrimaryBuffer::SetVolume(volume); });
  }
  HRESULT Stop() override {
    return Run(Op::Stop, "Stop(Primary)", [&] { return PrimaryBuffer::Stop(); });
  }
  // Logged as the listener's call, since a listener obtained through the primary ends up here.
  HRESULT SetRolloffFactor(D3DVALUE rolloff, DWORD apply) override {
    return Run(Op::SetRolloffFactor,
               "SetRolloffFactor(Listener, " + Float(rolloff) + ", " + Apply(apply) + ")",
               [&] { return PrimaryBuffer::SetRolloffFactor(rolloff, apply); });
  }

 protected:
  // Read at each call, so SetDeviceFormat also changes what a live primary reports.
  WAVEFORMATEX DeviceFormat() const override { return recorder_->deviceFormat; }
  // Stores the format in the record instead of applying it to any output; this is what
  // DeviceRecord::primaryFormat reports.
  HRESULT ApplyFormat(const WAVEFORMATEX& format) override {
    recorder_->device.primaryFormat = format;
    return DS_OK;
  }

 private:
  // The rolloff factor lives in the device's shared state, so it is read from there after each
  // call.
  void Publish() {
    recorder_->device.primaryPlaying = playing();
    recorder_->device.rolloffFactor = device().rolloffFactor;
  }

  template <typename Body>
  HRESULT Run(Op op, std::string text, Body body) {
    HRESULT hr = recorder_->Run(op, kPrimaryObject, std::move(text), body);
    Publish();
    return hr;
  }

  std::shared_ptr<Recorder> recorder_;
};

class RecordingDevice final : public SoundDevice {
 public:
  RecordingDevice(std::shared_ptr<DeviceShared> shared, std::shared_ptr<Recorder> recorder)
      : SoundDevice(std::move(shared)), recorder_(std::move(recorder)) {
    recorder_->device.created = true;
    recorder_->device.released = false;
    Publish();
  }

  ~RecordingDevice() override {
    recorder_->Note(Op::Release, kDeviceObject, "Release(DirectSound)");
    recorder_->device.released = true;
  }

  HRESULT SetCooperativeLevel(std::int32_t hwnd, DWORD level) override {
    return Run(Op::SetCooperativeLevel,
               "SetCooperativeLevel(" + Num(hwnd) + ", " + Level(level) + ")",
               [&] { return SoundDevice::SetCooperativeLevel(hwnd, level); });
  }
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, std::shared_ptr<IDirectSoundBuffer>& buffer,
                            void* outer) override {
    buffer = nullptr;
    return Run(Op::CreateSoundBuffer, "CreateSoundBuffer(" + DescText(desc) + Outer(outer) + ")",
               [&] { return SoundDevice::CreateSoundBuffer(desc, buffer, outer); });
  }
  HRESULT SetSpeakerConfig(DWORD config) override {
    return Run(Op::SetSpeakerConfig, "SetSpeakerConfig(" + Hex(config, 8) + ")",
               [&] { return SoundDevice::SetSpeakerConfig(config); });
  }

 protected:
  HRESULT MakePrimary(DWORD flags, std::shared_ptr<IDirectSoundBuffer>& buffer) override {
    buffer = std::make_shared<RecordingPrimary>(shared_, flags, recorder_);
    return DS_OK;
  }

  // A software refusal returns before any record is made, so a refused creation uses up no buffer
  // id. The record is appended before the buffer is constructed because the constructor publishes
  // into it; the first buffer gets id 1.
  HRESULT MakeSecondary(const DSBUFFERDESC& desc, Location where,
                        std::shared_ptr<IDirectSoundBuffer>& buffer) override {
    if (where == Location::Software && FAILED(recorder_->softwareRefusal)) {
      return recorder_->softwareRefusal;
    }
    recorder_->buffers.emplace_back();
    const int id = static_cast<int>(recorder_->buffers.size());
    recorder_->buffers.back().id = id;
    buffer = std::make_shared<RecordingBuffer>(shared_, desc, where, recorder_, id);
    return DS_OK;
  }

 private:
  // Copies the device's shared settings after each call, whether or not the call succeeded.
  void Publish() {
    recorder_->device.cooperativeLevel = shared_->cooperativeLevel;
    recorder_->device.speakerConfig = shared_->speakerConfig;
  }

  template <typename Body>
  HRESULT Run(Op op, std::string text, Body body) {
    HRESULT hr = recorder_->Run(op, kDeviceObject, std::move(text), body);
    Publish();
    return hr;
  }

  std::shared_ptr<Recorder> recorder_;
};

}  // namespace

// ---------------------------------------------------------------------------
// The backend

RecordingBackend::RecordingBackend() : recorder_(std::make_shared<Recorder>()) {}

RecordingBackend::~RecordingBackend() = default;

// Aggregation is refused inside the body so that the refusal is logged with its result. Each
// successful creation resets the device record and the weak shared pointer; buffer records and
// their ids persist across devices.
HRESULT RecordingBackend::DirectSoundCreate(const GUID* guid, std::shared_ptr<IDirectSound>& device,
                                            void* outer) {
  device = nullptr;
  return recorder_->Run(Op::DirectSoundCreate, kDeviceObject,
                        "DirectSoundCreate(" + Guid(guid) + Outer(outer) + ")", [&] {
                          if (outer != nullptr) return DSERR_NOAGGREGATION;
                          auto shared = std::make_shared<DeviceShared>(recorder_->hardwareVoices);
                          recorder_->shared = shared;
                          recorder_->device = DeviceRecord{};
                          device = std::make_shared<RecordingDevice>(shared, recorder_);
                          return DS_OK;
                        });
}

// A new rule starts with seen at 0 and counts only calls made after this point.
void RecordingBackend::Refuse(Op op, HRESULT code, int nth, int object) {
  recorder_->rules.push_back({op, code, nth, object});
}

// Also resizes the voices of a device that is still alive, not just devices made later.
void RecordingBackend::SetHardwareVoices(int count) {
  recorder_->hardwareVoices = count;
  if (auto shared = recorder_->shared.lock()) shared->voices.Resize(count);
}

void RecordingBackend::RefuseSoftwareLocation(HRESULT code) { recorder_->softwareRefusal = code; }

void RecordingBackend::SplitLocks(DWORD firstLength) { recorder_->lockSplit = firstLength; }

void RecordingBackend::SetDeviceFormat(const WAVEFORMATEX& format) {
  recorder_->deviceFormat = format;
}

// Drops every rule and its counts, and sets voices back to unlimited on the live device too; the
// device format set by SetDeviceFormat is kept.
void RecordingBackend::ClearFaults() {
  recorder_->rules.clear();
  recorder_->softwareRefusal = DS_OK;
  recorder_->lockSplit = 0;
  SetHardwareVoices(-1);
}

const std::vector<RecordedCall>& RecordingBackend::Calls() const { return recorder_->calls; }

std::vector<std::string> RecordingBackend::CallTexts() const {
  std::vector<std::string> texts;
  texts.reserve(recorder_->calls.size());
  for (const RecordedCall& call : recorder_->calls) texts.push_back(call.text);
  return texts;
}

// Only the log is cleared; buffer records, rules and their counts stay.
void RecordingBackend::ClearCalls() { recorder_->calls.clear(); }

int RecordingBackend::BufferCount() const { return static_cast<int>(recorder_->buffers.size()); }

// Ids outside 1 .. BufferCount() throw std::out_of_range rather than index the deque.
const BufferRecord& RecordingBackend::Buffer(int id) const {
  if (id < 1 || id > BufferCount()) throw std::out_of_range("no recorded buffer " + std::to_string(id));
  return recorder_->buffers[static_cast<size_t>(id - 1)];
}

const DeviceRecord& RecordingBackend::Device() const { return recorder_->device; }

// 0 when no device is alive.
int RecordingBackend::HardwareVoicesInUse() const {
  auto shared = recorder_->shared.lock();
  return shared ? shared->voices.inUse() : 0;
}

}  // namespace ds
