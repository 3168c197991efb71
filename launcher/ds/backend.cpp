/*
 * Holds the one installed sound backend and tells whether a GUID names the default device.
 */
#include "ds/backend.h"

#include <utility>

namespace ds {

namespace {
// Built on first call, so it exists whatever order static objects are initialised in.
std::shared_ptr<Backend>& Installed() {
  static std::shared_ptr<Backend> backend;
  return backend;
}
}  // namespace

void InstallBackend(std::shared_ptr<Backend> backend) { Installed() = std::move(backend); }

std::shared_ptr<Backend> InstalledBackend() { return Installed(); }

bool IsDefaultDevice(const GUID* guid) {
  if (guid == nullptr) return true;
  if (guid->Data1 != 0 || guid->Data2 != 0 || guid->Data3 != 0) return false;
  for (std::uint8_t b : guid->Data4) {
    if (b != 0) return false;
  }
  return true;
}

}  // namespace ds
