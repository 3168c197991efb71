// The texts of the results and diagnostics pages, in pack order.
#pragma once

#include <vector>

namespace packgen {

struct PackText {
    const char* name;  // pack entry name, at most 8 characters
    const char* text;  // stored with its terminating NUL
};

// The 44 texts that follow the pictures in the pack.
const std::vector<PackText>& PackTexts();

} // namespace packgen
