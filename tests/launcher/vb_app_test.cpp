// The check of the package folder at start: which of the data folders the
// package always holds are missing, found as the windows find them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "vb/app.h"
#include "vb_test_support.h"

namespace {

using vbtest::AppPathGuard;
using vbtest::MakeDir;
using vbtest::TempDir;
using vbtest::WriteFile;

// The folders asked for. A report names missing ones in this order and with this exact spelling.
constexpr std::string_view kFolders[] = {"Demo1", "Demo2", "demo3"};

TEST(PackageFolders, MissingOnesAreNamedInTheOrderAsked)
{
    // Each row builds a fresh package. Matching ignores case, as the "other spellings" row shows,
    // and a plain file in a folder's place counts as missing.
    struct Case {
        const char* what;
        std::vector<std::string> made;  // folders made in the package; "file:x" makes a file
        std::vector<std::string> missing;
    } cases[] = {
        {"all present", {"Demo1", "Demo2", "demo3"}, {}},
        {"other spellings", {"demo1", "DEMO2", "Demo3"}, {}},
        {"none: the program alone", {}, {"Demo1", "Demo2", "demo3"}},
        {"one missing", {"Demo1", "demo3"}, {"Demo2"}},
        {"a file in a folder's place", {"Demo1", "file:Demo2", "demo3"}, {"Demo2"}},
        {"only the optional ones", {"demo4", "demo5", "directx", "setup"}, {"Demo1", "Demo2", "demo3"}},
    };
    for (const Case& c : cases) {
        TempDir package;
        for (const std::string& name : c.made) {
            // rfind(…, 0) == 0 is a prefix test, and substr(5) drops the "file:" prefix.
            if (name.rfind("file:", 0) == 0)
                WriteFile(package / name.substr(5), "not a folder");
            else
                MakeDir(package / name);
        }
        EXPECT_EQ(vb::MissingFolders(package.path(), kFolders), c.missing) << c.what;
    }
}

TEST(PackageFolders, PackageAtTheRootIsLookedForThere)
{
    // "/" names the root, not a network share: nothing of the root is missing
    // that exists there.
    constexpr std::string_view tmp[] = {"tmp"};
    // /tmp exists on the host, so the list comes back empty.
    EXPECT_TRUE(vb::MissingFolders("/", tmp).empty());
}

TEST(PackageFolders, LineSaysWhereAndWhich)
{
    // An empty list gives an empty line. One name reads "has no X folder"; several are joined with
    // commas and "or", and "folder" becomes plural.
    EXPECT_EQ(vb::MissingFoldersLine("korrindemo", "/opt/x", {}), "");
    EXPECT_EQ(vb::MissingFoldersLine("korrindemo", "/opt/x", {"Demo2"}),
              "korrindemo: the package folder /opt/x has no Demo2 folder; was the program started outside its "
              "package?");
    EXPECT_EQ(vb::MissingFoldersLine("korrindemo", "/home/a b", {"Demo1", "Demo2", "demo3"}),
              "korrindemo: the package folder /home/a b has no Demo1, Demo2 or demo3 folders; was the program "
              "started outside its package?");
}

TEST(PackageFolders, ReportIsOneLineOnStandardErrorOnlyWhenSomeAreMissing)
{
    TempDir package;
    // Points the program's path at the empty package for the guard's lifetime, so the report looks
    // there.
    AppPathGuard appPath(package.path());

    testing::internal::CaptureStderr();
    vb::ReportMissingPackageFolders(kFolders);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "korrindemo: the package folder " + package.path() +
                  " has no Demo1, Demo2 or demo3 folders; was the program started outside its package?\n");

    // Once all three folders exist, the report prints nothing at all.
    for (std::string_view name : kFolders)
        MakeDir(package / std::string(name));
    testing::internal::CaptureStderr();
    vb::ReportMissingPackageFolders(kFolders);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
