// Opening clips through the clip plugin, which is loaded when the first clip
// is opened: starting the launcher loads neither the decoder nor FFmpeg's
// libraries and the hundred-odd libraries they bring.
//
// - The plugin is the file KORRIN_CLIP_PLUGIN ("clip_decoder.so") of the
//   program's own package folder, beside the running executable (found
//   through /proc/self/exe). It is loaded by its absolute path, so no
//   LD_LIBRARY_PATH, run path or current folder is searched for it.
// - It is taken only where the package put it: a regular file, not a
//   symbolic link, in the package folder reached without any link. A link,
//   even one into the package, or anything else in its place is refused.
//   (Whoever can change the package folder itself can change the launcher
//   as well.)
// - It must answer to this launcher's kClipPluginVersion.
// - When it cannot be loaded, every clip fails to open (ClipError) and the
//   first failure prints one line on standard error saying why; the program
//   tries no more and everything but clips works as before.
// - Opening may run on any thread.
#pragma once

#include "vb/clip.h"
#include "vb/clip_plugin.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

// Open as ClipDecoder::OpenFile and OpenMemory do, through the library in
// use (at first, the program's own plugin, loaded now). Throw ClipError when
// the clip cannot be opened or there is no library.
std::unique_ptr<Clip> OpenClipFile(const std::string& path);
std::unique_ptr<Clip> OpenClipMemory(std::vector<uint8_t> bytes);

// The path of the plugin in a package folder (an absolute Linux path).
std::string ClipPluginPath(std::string_view packageFolder);

// Loads the plugin of a package folder, as the first open does, and returns
// its library; throws ClipError saying why it cannot.
const ClipLibrary& LoadClipPlugin(std::string_view packageFolder);

// Changes where clips come from, for programs that are not the launcher in
// its package: the plugin of another package folder, loaded (and reported
// once, when it cannot be) at the next open; or a library linked into the
// program (DecoderLibrary()).
void UseClipPluginOf(std::string packageFolder);
void UseClipLibrary(const ClipLibrary& library);

}  // namespace vb
