/*
 * Splits a command line into words separated by the C locale's blanks and sets fields of the
 * global CmdOptions for each word it recognises. Any other word sets usageRequested, and
 * ShowUsageAndExit prints the fixed text and ends the program with 0. Words are compared with case
 * folded only for A to Z.
 */
#include "cmdline.h"

#include <cstdio>
#include <cstdlib>

// Zero-initialised: raw off, pproMode automatic and no usage request until a word changes them.
CmdOptionsState CmdOptions = {};

namespace {

// The C locale's white space: tab, line feed, vertical tab, form feed,
// carriage return and blank. Spelled out so that no locale can change it.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char FoldCase(char c)
{
    // Bytes outside A to Z, including those above 127, compare unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// stricmp's equality: only the letters A to Z are folded.
bool SameWord(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        // A mismatch is checked before the terminator, so both words must end together: "-RAW"
        // matches "-raw", but "-raws" fails at 's' against '\0'.
        if (FoldCase(*a) != FoldCase(*b))
            return false;
        if (*a == '\0')
            return true;
    }
}

const char* const kUsageText[] = {
    "Orlek/Zarn CPU & Video Performance Test v1.0\n\n",
    "The test attempts to show relative performance of various\n",
    "machine configurations when used for a graphically intensive\n",
    "game such as Zarn.  The test is heavily optimized for Pentium\n",
    "processors as are many games being developed.  The benchmarks\n",
    "shown in the test are standard Pentiums generally using a\n",
    "Matrox Millenium graphics card.  None of the 3D features of\n",
    "the graphics card are used.  The interface to the graphics\n",
    "is through VESA standard.  If your graphics card does not support\n",
    "VESA then you will have to install a VESA driver to run the test.\n",
    "This performance test is for DOS.  A separate performance test is\n",
    "available for Windows 95 using the DirectDraw interface.\n",
};

} // namespace

void ParseCommandLine(char* line)
{
    if (line == nullptr)
        return;
    char* p = line;
    for (;;) {
        while (IsBlank(*p))
            ++p;
        if (*p == '\0')
            return;
        char* end = p;
        while (*end != '\0' && !IsBlank(*end))
            ++end;
        // The byte after the word is briefly replaced by a terminator so that ParseArgWord sees
        // the word alone, then restored; the line must therefore be writable. The scan then
        // continues from that blank or terminator.
        const char ending = *end;
        *end = '\0';
        ParseArgWord(p);
        *end = ending;
        p = end;
    }
}

void ParseArgWord(const char* word)
{
    // Later words override earlier ones: "-pprotx -nopprotx" leaves pproMode at -1.
    if (SameWord(word, "-raw"))
        CmdOptions.raw = 1;
    else if (SameWord(word, "-pprotx"))
        CmdOptions.pproMode = 1;
    else if (SameWord(word, "-nopprotx"))
        CmdOptions.pproMode = -1;
    else if (!SameWord(word, "debug")) // the window mode reads the line's start itself
        CmdOptions.usageRequested = 1;
}

void ShowUsageAndExit()
{
    for (const char* text : kUsageText)
        std::printf("%s", text);
    std::exit(0);
}
