// The launcher's window icon: a loudspeaker sending out sound waves on a
// round blue badge, 32 x 32 with soft edges.
#pragma once

#include "canvas.h"

namespace art {

Canvas DrawAppIcon();

} // namespace art
