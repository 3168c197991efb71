#include "gfwrite.h"

std::uint8_t* BackBuffer = nullptr;
