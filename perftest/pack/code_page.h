// The Windows-1252 code page that the proportional fonts' codes follow.
#pragma once

#include <cstdint>

namespace packgen {

// The Unicode character of a Windows-1252 code; 0 for the five codes the
// code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D).
char32_t Cp1252ToUnicode(std::uint8_t code);

} // namespace packgen
