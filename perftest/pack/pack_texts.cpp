/*
 * Supplies the fixed table of named strings that the pack generator stores after the pictures.
 * Each PackText pairs an entry name with its text. The table is built once, as a function-local
 * static, and returned by reference, so every caller sees the same 44 entries in the same order.
 */
#include "pack_texts.h"

namespace packgen {

// Every name here is at most eight characters, and several (PRF_TST1, DG_PAMD6, DG_VDRIV,
// DGW_REAL) are exactly eight. PRF_TST2 holds a %s conversion, and PRF_ELAP holds %d followed by
// %.1f, so whatever formats them must supply matching arguments.
const std::vector<PackText>& PackTexts()
{
    // "DGW_REAL" keeps a backslash and an n as two plain characters: the
    // warning drawer breaks its lines there. "DIAG", "DG_VDOS", "DG_VESA",
    // "DG_REAL", "DG_PROT" and "DGW_REAL" are carried although no page shows
    // them.
    static const std::vector<PackText> texts = {
        {"PRF_TST1", "CPU/Video"},
        {"PRF_TST2", "Gamers Performance Test v%s"},
        {"PRF_P90", "Pentium 90"},
        {"PRF_P166", "Pentium 166"},
        {"PRF_P200", "P-Pro 200"},
        {"PRF_THIS", "This Machine"},
        {"PRF_ELAP", "Elapsed: %d:%.1f"},
        {"DIAG", "Diagnostics"},
        {"DIAG95A", "Following Information is not reliable"},
        {"DIAG95B", "with DirectX under Windows 95"},
        {"DG_VERS", "Version:"},
        {"DG_VW95", "Windows 95"},
        {"DG_VDOS", "DOS"},
        {"DG_PROC", "Processor:"},
        {"DG_P486", "486 or unknown"},
        {"DG_PIP", "Intel Pentium"},
        {"DG_PIPP", "Intel Pentium Pro or better"},
        {"DG_P5", "586 or better"},
        {"DG_P6", "686 or better"},
        {"DG_PC5", "Cyrix 586"},
        {"DG_PC6", "Cyrix 686 or better"},
        {"DG_PAMD5", "AMD/NexGen 586"},
        {"DG_PAMD6", "AMD/NexGen 686 or better"},
        {"DG_MMX", "MMX:"},
        {"DG_MMXY", "Present"},
        {"DG_MMXN", "Not present"},
        {"DG_FPU", "FPU:"},
        {"DG_FPUY", "Present"},
        {"DG_FPUN", "Not present"},
        {"DG_VID", "Video:"},
        {"DG_VMEM", "Memory:"},
        {"DG_VDRIV", "Driver:"},
        {"DG_VESA", "VESA v"},
        {"DG_VDX", "Direct X"},
        {"DG_VTYPE", "Buffer:"},
        {"DG_LFB", "Linear framebuffer"},
        {"DG_REAL", "Real mode bank switch"},
        {"DG_PROT", "Protected mode bank switch"},
        {"DG_BANK", "Bank switched"},
        {"DGW_REAL", "Real mode bank switching is very slow.\\nTry installing a VESA 2.0 driver"},
        {"DGW_BANK", "Bank switching will reduce overall performance"},
        {"DGW_FPU", "Onboard FPU required for optimal speed."},
        {"DG_WARN", "Warnings:"},
        {"DG_OPT", "No performance warnings"},
    };
    // The texts are string literals with static storage, so the pointers in each PackText stay
    // valid for the whole run.
    return texts;
}

} // namespace packgen
