// The removal of a test's scratch folder, whatever the test left in it: the
// folders it made read-only are made writable again first, so that a test
// run by an ordinary user leaves nothing behind either.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

// Removes the folder with all it holds; false when something stays.
// Symbolic links are not followed: only the folder's own paths change.
inline bool RemoveScratch(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec)))
        return true;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
    for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code ignored;
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    ec.clear();
    fs::remove_all(path, ec);
    return !fs::exists(fs::symlink_status(path, ec));
}

} // namespace testsupport
