// The command line of KEST_W95: its four words ("-raw", "-pprotx",
// "-nopprotx" and "debug", in any case), the settings they give, and the
// usage text that any other word brings up.
#pragma once

struct CmdOptionsState {
    int raw;            // 1 after "-raw": the results page prints the raw average
    int pproMode;       // 0 automatic, 1 Pentium Pro set forced, -1 automatic choice forbidden
    int usageRequested; // 1 after any word that is not one of the four known ones
};

extern CmdOptionsState CmdOptions;

// Reads the words of the line (separated by the C locale's white space) and
// hands each to ParseArgWord. The line is changed while it is read and is the
// same again afterwards.
void ParseCommandLine(char* line);
// "-raw", "-pprotx", "-nopprotx" and "debug", compared folding only A to Z.
void ParseArgWord(const char* word);
// Prints the usage text on standard output and ends the program with 0.
[[noreturn]] void ShowUsageAndExit();
