// The forms layer in one include: what the launcher's windows are written
// against. The system's code calls only this layer, never the toolkit under
// it or the operating system.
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
