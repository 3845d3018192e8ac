// Running reprotest with every variation the place allows, and reading its log.
#include "reprotest_checks.h"

#include "text_file.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <utility>

namespace release {

namespace {

// The CPUs this process may run on, as taskset lists them: "6,7,8".
std::string ownCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        return "";
    }
    std::string list;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            list += (list.empty() ? "" : ",") + std::to_string(cpu);
        }
    }
    return list;
}

// REPROTEST SOURCE STORE COMMAND PATTERN. The second build runs in another
// build path (a longer one), at another time (faketime), in another time zone,
// locale, umask, environment, PATH and HOME, under another kernel name and
// personality, with ASLR, on another number of CPUs, with another host and
// domain name (in a namespace of its own), and with directories listing their
// files in another order (disorderfs, through FUSE). Left out: user_group,
// which needs a second user that sudo switches to (Debian 12's sudo refuses the
// `sudo -h localhost` reprotest calls it with); and, each with its reason, the
// host and domain name where no user namespace can be made (inside a chroot,
// say), and the file order where this user cannot mount with FUSE (in
// containers and CI runners, /dev/fuse is often root's alone): libfuse opens
// /dev/fuse for reading and writing itself, and a user other than root mounts
// through fusermount3 (fusermount for a FUSE 2 disorderfs), which must be
// setuid root and allowed to gain that, as no_new_privs forbids.
const char* const REPROTEST = R"sh(
set -eu
source=$1 store=$2 command=$3 pattern=$4
fuse_unusable() {
    if ! { : <>/dev/fuse; } 2>/dev/null; then
        echo "this user cannot open /dev/fuse for reading and writing"
        return 0
    fi
    [ "$(id -u)" -eq 0 ] && return 1
    command -v fusermount3 >/dev/null || { echo "there is no fusermount3"; return 0; }
    for name in fusermount3 fusermount; do
        program=$(command -v "$name") || continue
        if [ ! -u "$program" ] || [ "$(stat -L -c %u "$program")" -ne 0 ]; then
            echo "$program is not setuid root"
            return 0
        fi
    done
    if ! grep -qx 'NoNewPrivs:[[:space:]]*0' /proc/self/status; then
        echo "this process may not gain privileges: fusermount3 cannot mount for it"
        return 0
    fi
    return 1
}
variations=+all,-user_group
if ! unshare -r --uts true 2>/dev/null; then
    variations+=,-domain_host
    echo "left out: domain_host: no user namespace can be made here"
fi
if why=$(fuse_unusable); then
    variations+=,-fileordering
    echo "left out: fileordering: $why"
fi
cd "$source"
exec reprotest --verbosity 1 --min-cpus 2 --store-dir "$store" --variations "$variations" \
    -c "$command" . "$pattern" -- null
)sh";

} // namespace

std::vector<std::string> reprotestCommand(const ReprotestBuild& build) {
    // reprotest gives each build a number of CPUs by their numbers from 0,
    // whichever this process may use; each build takes as many of this
    // process's own instead, so that a test held to some CPUs stays on them.
    const std::string command = "exec taskset -c \"$(echo " + ownCpus() +
                                " | cut -d, -f-\"$(nproc)\")\" bash -ec " +
                                testsupport::shellQuoted(build.command);
    return {"bash", "-c", REPROTEST, "reprotest", build.source, build.store, command,
            build.pattern};
}

void expectSameBytesUnderEveryVariation(const testsupport::CommandResult& run,
                                        const ReprotestBuild& build) {
    EXPECT_EQ(run.status, testsupport::SUCCEEDED)
        << testsupport::lastPart(run.out) << "\n--- standard error ---\n"
        << testsupport::lastPart(run.err);
    // Each artefact compared, not an empty match: the closing list of their hashes.
    const std::string all = run.out + run.err;
    for (const std::string& artefact : build.artefacts) {
        EXPECT_NE(all.find("  ./" + artefact + "\n"), std::string::npos)
            << artefact << " not compared:\n"
            << testsupport::lastPart(run.out);
    }
    // Every variation applied to the second build, or left out for a reason said.
    const std::pair<const char*, const char*> variations[] = {
        {"BUILD_PATH", nullptr}, {"FAKETIME", nullptr},  {"TIMEZONE", nullptr},
        {"LOCALE", nullptr},     {"UMASK", nullptr},     {"ENVIRONMENT", nullptr},
        {"EXEC_PATH", nullptr},  {"HOME", nullptr},      {"KERNEL", nullptr},
        {"ASLR", nullptr},       {"NUM_CPUS", nullptr},  {"DOMAIN_HOST", "domain_host"},
        {"DISORDERFS", "fileordering"},
    };
    for (const auto& [variation, name] : variations) {
        const bool applied = all.find(std::string("INFO:reprotest.build:") + variation +
                                      " variation") != std::string::npos;
        const bool leftOut = name != nullptr &&
                             all.find(std::string("left out: ") + name + ": ") != std::string::npos;
        EXPECT_TRUE(applied != leftOut)
            << variation << (applied ? " both varied and left out" : " not varied");
    }
}

} // namespace release
