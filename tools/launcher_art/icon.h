// The launcher's icon: a loudspeaker sending out sound waves on a round blue
// badge with soft edges. The windows carry it at 32 x 32; the desktop's menu
// takes it at the sizes of the icon theme.
#pragma once

#include "canvas.h"

namespace art {

// size x size pixels, the same drawing at every size.
Canvas DrawAppIcon(int size = 32);

} // namespace art
