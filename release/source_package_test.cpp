// The source package, made with dpkg-source from the files a clone has
// (copy-source), the same whichever kind of tree it is made from.
#include "process.h"
#include "temp_dir.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testsupport::CommandResult;
using testsupport::linesOf;
using testsupport::readFile;
using testsupport::runCommand;

const fs::path SOURCE_DIR = QUELVANE_SOURCE_DIR;
const fs::path RELEASE_TOOLS = SOURCE_DIR / "release";
constexpr auto BUILD_TIMEOUT = std::chrono::minutes(12);

// The source package is made from the same files whichever tree it is made
// from: a clone of the checkout (a repository of its own with the checkout's
// files where the checkout is no clone, as in a root of another release), an
// unpacked tarball of that clone, the unpacked source package itself, and each
// of them holding what builds leave behind: a preset's build, the files a
// refused build in the source folder leaves, and dpkg-buildpackage's in the tree;
// and each of the three lying inside another, unrelated repository whose
// .gitignore would ignore some of the project's files, with the temporary
// files inside that repository, or inside the tree itself.
const char* const SOURCE_TREES = R"sh(
set -eu
source=$1 work=$2 tools=$3
if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$source" ]; then
    git clone -q "$source" "$work/clone"
else
    "$tools/copy-source" "$source" "$work/clone"
    git -C "$work/clone" init -q
    git -C "$work/clone" add -A
    git -C "$work/clone" -c user.name=test -c user.email=test@example.org commit -q -m tree
fi
"$tools/debian-package" --source-only "$work/clone" "$work/made/clone" >/dev/null
mkdir "$work/archive"
git -C "$work/clone" archive HEAD | tar -x -C "$work/archive"
dpkg-source --extract "$work"/made/clone/*.dsc "$work/unpacked" >/dev/null
for tree in clone archive unpacked; do
    cp -a "$work/$tree" "$work/$tree-built"
    built=$work/$tree-built
    cmake -S "$built" -B "$built/build/default" -DQUELVANE_BUILD_TESTS=OFF >/dev/null
    ! cmake -S "$built" -B "$built" >/dev/null 2>&1
    mkdir -p "$built/obj-x86_64-linux-gnu" "$built/debian/.debhelper/generated" \
        "$built/debian/quelvane/usr/bin" "$built/debian/quelvane-dbgsym" "$built/debian/tmp"
    touch "$built/obj-x86_64-linux-gnu/CMakeCache.txt" "$built/debian/quelvane/usr/bin/quelvane" \
        "$built/debian/files" "$built/debian/quelvane.substvars" "$built/debian/debhelper-build-stamp"
done
for tree in archive unpacked clone-built archive-built unpacked-built; do
    "$tools/debian-package" --source-only "$work/$tree" "$work/made/$tree" >/dev/null
    echo "$tree"
done
# The same trees inside another, unrelated repository, whose .gitignore would
# ignore some of the project's files, with TMPDIR inside that repository, and
# then inside the tree itself, where nothing ignores it.
outer=$work/outer
git init -q "$outer"
printf '%s\n' '*.png' '*.in' '*.cpp' 'debian/' 'release/' 'tmp/' >"$outer/.gitignore"
git -C "$outer" add .gitignore
git -C "$outer" -c user.name=test -c user.email=test@example.org commit -q -m outer
mkdir "$outer/tmp"
for tree in clone archive unpacked; do
    cp -a "$work/$tree" "$outer/$tree"
    TMPDIR=$outer/tmp "$tools/debian-package" --source-only "$outer/$tree" "$work/made/outer-$tree" >/dev/null
    echo "outer-$tree"
    mkdir "$outer/$tree/tmp"
    TMPDIR=$outer/$tree/tmp "$tools/debian-package" --source-only "$outer/$tree" \
        "$work/made/outer-$tree-tmpdir" >/dev/null
    echo "outer-$tree-tmpdir"
done
)sh";

TEST(DebianSourcePackage, HoldsTheSameFilesWhicheverTreeItIsMadeFrom) {
    const testsupport::TempDir work("quelvane-source-trees");
    const CommandResult made = testsupport::runScript(
        SOURCE_TREES, {SOURCE_DIR.string(), work.path().string(), RELEASE_TOOLS.string()},
        BUILD_TIMEOUT);
    ASSERT_EQ(made.status, testsupport::SUCCEEDED) << made.out << made.err;
    // The one tarball of the clone's source package, as its .dsc names it.
    fs::path clone;
    for (const fs::directory_entry& file : fs::directory_iterator(work.path() / "made/clone")) {
        if (file.path().string().find(".tar.") != std::string::npos) {
            clone = file.path();
        }
    }
    ASSERT_TRUE(fs::is_regular_file(clone)) << made.out << made.err;
    const std::string name = clone.filename().string();
    const CommandResult listed = runCommand({"tar", "-tJf", clone}, "");
    for (const std::string& tree : linesOf(made.out)) {
        SCOPED_TRACE(tree);
        const fs::path other = work.path() / "made" / tree / name;
        if (readFile(other) != readFile(clone)) {
            const CommandResult otherListed = runCommand({"tar", "-tJf", other}, "");
            ADD_FAILURE() << "the source package differs from the clone's; its files:\n"
                          << otherListed.out << "\nthe clone's:\n"
                          << listed.out;
        }
    }
}

} // namespace
