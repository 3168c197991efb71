// The command line of the build-time picture tools: "--name value" pairs,
// some of them required, and failures reported in one line on stderr.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <string>

namespace korrin {

using ToolArgs = std::map<std::string, std::string>;

// Reads the pairs, then runs `run`. Returns 2 with the usage line when a
// required name is missing, 1 with the tool's name and the message when run
// throws, and run's result otherwise. usage follows the program's name, as
// in "usage: <program> <usage>".
int ToolMain(int argc, char** argv, const char* tool, std::initializer_list<const char*> required, const char* usage,
             const std::function<int(const ToolArgs&)>& run);

} // namespace korrin
