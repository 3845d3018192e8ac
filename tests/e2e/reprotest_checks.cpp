#include "reprotest_checks.h"

#include "process.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <iostream>

namespace e2e {

namespace {

using testsupport::CommandResult;
using testsupport::runCommand;

// The last part of a long build log, for a failure message.
std::string tail(const std::string& text) {
    constexpr std::size_t KEEP = 6000;
    return text.size() <= KEEP ? text : "..." + text.substr(text.size() - KEEP);
}

CommandResult bash(const std::string& script, const std::vector<std::string>& args,
                   std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    std::vector<std::string> argv{"bash", "-c", script, "bash"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runCommand(argv, "", timeout);
}

std::string singleQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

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

// Whether this user can mount a disorderfs: libfuse opens /dev/fuse for reading
// and writing itself, and a user other than root mounts through fusermount3
// (through fusermount, for a disorderfs built with FUSE 2), which must be setuid
// root and allowed to gain that: no_new_privs, set in some containers, forbids
// it. Says on standard error why not.
const char* const FUSE_USABLE = R"sh(
if ! { : <>/dev/fuse; } 2>/dev/null; then
    echo "this user cannot open /dev/fuse for reading and writing" >&2
    exit 1
fi
[ "$(id -u)" -eq 0 ] && exit 0
command -v fusermount3 >/dev/null || { echo "there is no fusermount3" >&2; exit 1; }
for name in fusermount3 fusermount; do
    program=$(command -v "$name") || continue
    if [ ! -u "$program" ] || [ "$(stat -L -c %u "$program")" -ne 0 ]; then
        echo "$program is not setuid root" >&2
        exit 1
    fi
done
if ! grep -qx 'NoNewPrivs:[[:space:]]*0' /proc/self/status; then
    echo "this process may not gain privileges: fusermount3 cannot mount for it" >&2
    exit 1
fi
)sh";

} // namespace

// The second build runs in another build path (a longer one), at another time
// (faketime), in another time zone, locale, umask, environment, PATH and HOME,
// under another kernel name and personality, with ASLR, on another number of
// CPUs, with another host and domain name (in a namespace of its own), and
// with directories listing their files in another order (disorderfs, through
// FUSE). Left out: user_group, which needs sudo and a second user: Debian 12's
// sudo refuses the `sudo -h localhost` reprotest calls it with, and adding a
// user would change the machine; host and domain name where the machine lets no
// process make a namespace of its own (inside a chroot, say); and the file
// order where this user cannot mount with FUSE (in containers and CI runners,
// /dev/fuse is often root's alone).
void expectSameBytesUnderEveryVariation(const ReprotestBuild& build) {
    std::string variations = "+all,-user_group";
    std::vector<std::string> varied{"BUILD_PATH", "FAKETIME",    "TIMEZONE",  "LOCALE",
                                    "UMASK",      "ENVIRONMENT", "EXEC_PATH", "HOME",
                                    "KERNEL",     "ASLR",        "NUM_CPUS"};
    if (runCommand({"unshare", "-r", "--uts", "true"}, "").status.code == 0) {
        varied.emplace_back("DOMAIN_HOST");
    } else {
        variations += ",-domain_host";
        std::cout << "domain_host left out: no user namespace can be made here\n";
    }
    const CommandResult fuse = bash(FUSE_USABLE, {});
    if (fuse.status.code == 0) {
        varied.emplace_back("DISORDERFS");
    } else {
        variations += ",-fileordering";
        std::cout << "fileordering (disorderfs) left out: " << fuse.err;
    }
    // reprotest gives each build a number of CPUs by their numbers from 0,
    // whichever this process may use; each build takes as many of this
    // process's own instead, so that a test held to some CPUs stays on them.
    const std::string command = "exec taskset -c \"$(echo " + ownCpus() +
                                " | cut -d, -f-\"$(nproc)\")\" sh -ec " +
                                singleQuoted(build.command);
    const CommandResult check =
        bash("cd \"$1\" && exec reprotest --verbosity 1 --min-cpus 2 --store-dir \"$2\" "
             "--variations \"$3\" -c \"$4\" . \"$5\" -- null",
             {build.source.string(), build.store.string(), variations, command, build.pattern},
             build.timeout);
    EXPECT_EQ(check.status.code, 0) << tail(check.out) << "\n--- standard error ---\n"
                                    << tail(check.err);
    // Each artefact compared, not an empty match: the closing list of their hashes.
    const std::string all = check.out + check.err;
    for (const std::string& artefact : build.artefacts) {
        EXPECT_NE(all.find("  ./" + artefact + "\n"), std::string::npos) << artefact;
    }
    // Every variation asked for applied to the second build.
    for (const std::string& variation : varied) {
        EXPECT_NE(all.find("INFO:reprotest.build:" + variation + " variation"), std::string::npos)
            << variation << " not varied";
    }
}

} // namespace e2e
