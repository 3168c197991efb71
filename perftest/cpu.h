// CPU identification: the processor condensed into one 32-bit word.
//
//   bits 0-3    family (CPUID leaf 1, or 4, 5 or 6 from a Cyrix class)
//   bit 8       MMX
//   bit 9       FPU
//   bit 10      time-stamp counter
//   bits 16-23  vendor: 0 Intel or unidentified, 1 Cyrix, 2 AMD, 0xFF other
//
// A word built without CPUID has no feature bits.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kCpuFamilyMask = 0x0F;
inline constexpr std::uint32_t kCpuMmx = 1u << 8;
inline constexpr std::uint32_t kCpuFpu = 1u << 9;
inline constexpr std::uint32_t kCpuTsc = 1u << 10;
inline constexpr std::uint32_t kCpuVendorCyrix = 0x010000;
inline constexpr std::uint32_t kCpuVendorAmd = 0x020000;
inline constexpr std::uint32_t kCpuVendorOther = 0xFF0000;

// The word of this run; WinMain stores CpuIdentify's result here.
extern std::uint32_t CpuWord;

std::uint32_t CpuIdentify();
// Classifies a Cyrix processor by its configuration registers: 0x10004,
// 0x10005, 0x10006, or 0 when the code is not one of the known classes.
std::uint32_t CyrixIdentify();
