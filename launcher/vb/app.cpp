#include "vb/app.h"

#include "vb/error.h"
#include "vb/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace vb {

AppObject::AppObject() : Path(ProgramFolder()) {}

std::string ProgramFolder()
{
    std::string buffer(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) {
        char* cwd = getcwd(nullptr, 0);
        std::string here = cwd ? cwd : "/";
        std::free(cwd);
        return here;
    }
    buffer.resize(static_cast<size_t>(n));
    const size_t slash = buffer.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return buffer.substr(0, slash);
}

std::string Environ(std::string_view name)
{
    if (name.empty())
        Raise(err::InvalidCall);
    const std::string wanted(name);
    if (const char* value = std::getenv(wanted.c_str()))
        return value;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view pair(*entry);
        const size_t equals = pair.find('=');
        if (equals != std::string_view::npos && EqualsIgnoringCase(pair.substr(0, equals), name))
            return std::string(pair.substr(equals + 1));
    }
    return "";
}

}  // namespace vb
