/*
 * Parses argv into name-value pairs and runs the tool, turning missing names and exceptions into
 * exit codes.
 */
#include "tool_main.h"

#include <cstdio>
#include <exception>

namespace korrin {

int ToolMain(int argc, char** argv, const char* tool, std::initializer_list<const char*> required, const char* usage,
             const std::function<int(const ToolArgs&)>& run)
{
    ToolArgs args;
    // Names keep their dashes; an unpaired last word is dropped, and a repeated name keeps its
    // last value.
    for (int i = 1; i + 1 < argc; i += 2)
        args[argv[i]] = argv[i + 1];
    for (const char* name : required) {
        if (!args.count(name)) {
            std::fprintf(stderr, "usage: %s %s\n", argc > 0 ? argv[0] : tool, usage);
            return 2;
        }
    }
    try {
        return run(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", tool, e.what());
        return 1;
    }
}

} // namespace korrin
