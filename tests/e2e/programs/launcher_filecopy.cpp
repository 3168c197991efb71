// Copies a file as the install button copies the control-panel applet
// (vb::FileCopy), and prints the error number when the copy fails. With
// --no-unnamed-files, files without a name (O_TMPFILE) fail with EOPNOTSUPP
// as on a file system that has none (a FUSE mount), so the copy takes its
// other route, a file of a name of its own beside the destination.
//
//   e2e_launcher_filecopy [--no-unnamed-files] SOURCE DESTINATION
#include "vb/vb.h"

#include "../../launcher/unnamed_files_switch.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--no-unnamed-files") == 0) {
        noUnnamedFiles = true;
        first = 2;
    }
    if (argc - first != 2) {
        std::fprintf(stderr, "usage: %s [--no-unnamed-files] SOURCE DESTINATION\n", argv[0]);
        return 2;
    }
    try {
        vb::FileCopy(argv[first], argv[first + 1]);
    } catch (const vb::Error& e) {
        std::printf("error %d\n", e.Number);
        return 1;
    }
    return 0;
}
