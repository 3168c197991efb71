// Which implementation of the sound layer answers DirectSoundCreate. The program
// installs the OpenAL Soft backend at start; unit tests install the recording
// backend. Everything runs on the launcher's one user-interface thread.
#pragma once

#include <memory>

#include "ds/dsound.h"

namespace ds {

class Backend {
 public:
  virtual ~Backend() = default;
  // Answers DirectSoundCreate; device has already been cleared.
  virtual HRESULT DirectSoundCreate(const GUID* guid, std::shared_ptr<IDirectSound>& device,
                                    void* outer) = 0;
};

// Replaces the installed backend (nullptr uninstalls it). Devices already made
// keep working with the backend that made them.
void InstallBackend(std::shared_ptr<Backend> backend);
std::shared_ptr<Backend> InstalledBackend();

// True for a null guid or the all-zero one, both of which name the default device.
bool IsDefaultDevice(const GUID* guid);

}  // namespace ds
