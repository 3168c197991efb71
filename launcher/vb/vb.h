// The forms layer in one include: what the launcher's windows are written
// against. The system's code calls only this layer, never the toolkit under
// it or the operating system.
//
//   forms.h     vb::Form, vb::Control, events, Load / Show / Hide / Unload,
//               vb::ShowModal<F>(), vb::LoadedForm<F>(), vb::Forms()
//   controls.h  Label, CommandButton, Image, PictureBox, OptionButton,
//               HScrollBar, VScrollBar, Timer, Animation (the clip control)
//   clip.h      the clip decoder under Animation (AVI files on FFmpeg), built
//               into the clip plugin, not into the launcher
//   clip_plugin.h  the decoder's interface across the plugin's edge
//   clip_loader.h  opening clips through the plugin, loaded at the first open
//   error.h     vb::Error, vb::Err, skip mode (vb::SkipMode, vb::ResumeNext,
//               vb::ResumeNextCondition), vb::End
//   toolkit.h   MsgBox, vb::Run<F>(), the toolkit interface
//   files.h     ChDir, CurDir, GetAttr, FileLen, FileCopy, FileCopyFromPackage,
//               ReadWholeFile, ReadFileStart
//   shell.h     Shell and how a command line is split and its program found
//   paths.h     how Windows paths map onto the file system
//   app.h       App (Path, Title, version) and Environ
//   picture.h   Picture, LoadPicture, the program's icon and hand cursor
//   layout.h    pixels and twips
//
// The toolkits: vb::FltkToolkit (vb/fltk/fltk_toolkit.h, real windows) and
// vb::HeadlessToolkit (vb/headless.h, for tests).
#pragma once

#include "vb/app.h"
#include "vb/controls.h"
#include "vb/error.h"
#include "vb/files.h"
#include "vb/forms.h"
#include "vb/layout.h"
#include "vb/paths.h"
#include "vb/picture.h"
#include "vb/shell.h"
#include "vb/toolkit.h"
