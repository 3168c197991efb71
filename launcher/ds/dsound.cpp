/*
 * Sends DirectSoundCreate to the installed backend and turns result codes into English texts for
 * error messages.
 */
#include "ds/dsound.h"

#include "ds/backend.h"

namespace ds {

HRESULT DirectSoundCreate(const GUID* guid, std::shared_ptr<IDirectSound>& device, void* outer) {
  // Cleared first, so every failure, the missing backend included, leaves no device behind.
  device = nullptr;
  // The local copy keeps the backend alive for the whole call even if another install replaces it
  // meanwhile.
  std::shared_ptr<Backend> backend = InstalledBackend();
  if (!backend) return DSERR_NODRIVER;
  return backend->DirectSoundCreate(guid, device, outer);
}

const char* DSErrorDescription(HRESULT hr) {
  switch (hr) {
    case DS_OK: return "The call succeeded.";
    case DSERR_ALLOCATED: return "The sound resource is already in use.";
    case DSERR_CONTROLUNAVAIL: return "The buffer was not created with this control.";
    case DSERR_INVALIDPARAM: return "A parameter is not valid.";
    case DSERR_INVALIDCALL: return "The call is not valid in the object's present state.";
    case DSERR_GENERIC: return "The sound device failed for an unknown reason.";
    case DSERR_PRIOLEVELNEEDED: return "The call needs a higher cooperative level.";
    case DSERR_OUTOFMEMORY: return "There is not enough memory.";
    case DSERR_BADFORMAT: return "The wave format is not supported.";
    case DSERR_UNSUPPORTED: return "The sound device does not support this.";
    case DSERR_NODRIVER: return "No sound device is available.";
    case DSERR_BUFFERLOST: return "The buffer's memory was lost.";
    case DSERR_NOAGGREGATION: return "The object cannot be aggregated.";
    case E_NOINTERFACE: return "The object does not have this interface.";
    // Any code not listed, including success codes other than DS_OK, gets this text.
    default: return "Unknown sound error.";
  }
}

}  // namespace ds
