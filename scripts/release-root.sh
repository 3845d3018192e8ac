# A throw-away root of another Debian release, for `scripts/test --release`: made
# with mmdebstrap, cached under build/release-roots/, run in a mount namespace of its own.

# What a freshly installed minimal machine has beside Debian's base: the rest the
# scripts install themselves, as they would there.
RELEASE_ROOT_PACKAGES=git,ca-certificates,sudo
# The user made inside the root for a run as a user with sudo (never on the machine).
RELEASE_ROOT_USER=newcomer

# machine_codename: the release this machine runs, as /etc/os-release names it.
machine_codename() {
    (. /etc/os-release && printf '%s\n' "$VERSION_CODENAME")
}

# debian_entries: the machine's own Debian archives, one "URI SUITE COMPONENT..."
# a line, from apt's sources in either form (apt's lists need not be there yet):
# those of the machine's release and its -updates and -security suites (no other
# archive the machine may list).
debian_entries() {
    local codename file
    codename=$(machine_codename)
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        case "$file" in
        *.sources)
            awk 'function flush(   u, s, nu, ns, uri, suite) {
                    if (types ~ /(^|[ \t])deb([ \t]|$)/ && tolower(enabled) != "no") {
                        nu = split(uris, uri, /[ \t]+/); ns = split(suites, suite, /[ \t]+/)
                        for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++) print uri[u], suite[s], components
                    }
                    types = ""; enabled = ""; uris = ""; suites = ""; components = ""
                }
                /^[ \t]*#/ { next }
                /^[ \t]*$/ { flush(); next }
                /^[^ \t]/ {
                    name = tolower(substr($0, 1, index($0, ":") - 1)); value = substr($0, index($0, ":") + 1)
                    gsub(/^[ \t]+|[ \t]+$/, "", value)
                    if (name == "types") types = value
                    else if (name == "enabled") enabled = value
                    else if (name == "uris") uris = value
                    else if (name == "suites") suites = value
                    else if (name == "components") components = value
                }
                END { flush() }' "$file"
            ;;
        *)
            awk '$1 == "deb" { sub(/^deb[ \t]+/, ""); sub(/^\[[^]]*\][ \t]*/, ""); print }' "$file"
            ;;
        esac
    done | awk -v codename="$codename" '{ if ($1 !~ /\/$/) $1 = $1 "/" }
        $2 == codename || index($2, codename "-") == 1' | awk '!seen[$0]++'
}

# release_codename RELEASE: the codename of RELEASE, given as a codename, a suite
# name (stable, oldstable) or a version number, as the archive's Release file
# names it. A number is looked for among the archive's released suites. The file
# only names the release: mmdebstrap checks the signatures of what it installs.
release_codename() {
    local release=$1 uri dir suite suites
    uri=$(debian_entries | awk -v codename="$(machine_codename)" '$2 == codename { print $1; exit }')
    [ -n "$uri" ] || { echo "No Debian archive among apt's sources" >&2; return 1; }
    dir=$(mktemp -d)
    case "$release" in
    *[!0-9]*) suites=("$release") ;;
    *) suites=(stable oldstable oldoldstable) ;;
    esac
    for suite in "${suites[@]}"; do
        if /usr/lib/apt/apt-helper download-file "${uri}dists/$suite/Release" "$dir/Release" \
            >/dev/null 2>&1; then
            if [ "$release" = "$suite" ] ||
                [ "$(awk '$1 == "Version:" { split($2, v, "."); print v[1] }' "$dir/Release")" = "$release" ]; then
                awk '$1 == "Codename:" { print $2 }' "$dir/Release"
                rm -rf "$dir"
                return 0
            fi
        fi
    done
    rm -rf "$dir"
    echo "The archive has no release $release" >&2
    return 1
}

# release_sources CODENAME: the machine's Debian entries for CODENAME's suites,
# in sources.list's one-line form.
release_sources() {
    local machine
    machine=$(machine_codename)
    debian_entries | awk -v from="$machine" -v to="$1" '{
        sub("^" from, to, $2)
        print "deb " $1 " " $2 " " $3
    }'
}

# release_root_tarball CODENAME: makes the root of CODENAME once, as a tarball kept
# under build/release-roots/ and named after what is in it, and prints its path.
release_root_tarball() {
    local codename=$1 sources key tarball
    sources=$(release_sources "$codename")
    key=$(printf '%s\n' "$codename" "$RELEASE_ROOT_PACKAGES" "$sources" | sha256sum | cut -c1-12)
    tarball=build/release-roots/$codename-$key.tar
    if [ ! -f "$tarball" ]; then
        mkdir -p build/release-roots build/logs
        rm -f build/release-roots/"$codename"-*.tar
        echo "Making a root of Debian $codename in $tarball (mmdebstrap's output: build/logs/mmdebstrap-$codename.log)" >&2
        if ! printf '%s\n' "$sources" | mmdebstrap --variant=minbase --include="$RELEASE_ROOT_PACKAGES" \
            --format=tar "$codename" "$tarball.part" - >"build/logs/mmdebstrap-$codename.log" 2>&1; then
            tail -n 40 "build/logs/mmdebstrap-$codename.log" >&2
            rm -f "$tarball.part"
            return 1
        fi
        mv "$tarball.part" "$tarball"
    fi
    printf '%s\n' "$tarball"
}

# The part that runs in the new mount and process namespaces: it mounts what a
# booted machine has into ROOT and runs the command there as root or as the user.
# Every mount is the namespace's alone, and goes with it; so does every process
# left in the root when the command ends or the run is stopped.
# shellcheck disable=SC2016
RELEASE_ROOT_INSIDE='
set -eu
# The first process of the namespace, so bash: it reaps the processes left to it
# as an init would.
root=$1 archives=$2 user=$3 command=$4
# The root a mount of its own, as a booted machine'"'"'s / is, so that what runs in it
# can make a private mount namespace of its own too (scripts/autopkgtest does).
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
mount -t tmpfs -o mode=1777,nosuid,nodev tmp "$root/tmp"
mount -t tmpfs -o mode=0755,nosuid,nodev run "$root/run"
mkdir -m 1777 "$root/run/lock"
# Packages downloaded once are kept for the next runs, which install them anew each
# time: apt sees those kept so far, and what it adds goes to this run alone (so
# that runs at once do not share apt'"'"'s lock) until the run ends.
mount -t overlay -o lowerdir="$archives",upperdir="$root.archives",workdir="$root.work" overlay \
    "$root/var/cache/apt/archives"
path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
status=0
if [ "$user" = root ]; then
    chroot "$root" env -i HOME=/root USER=root LOGNAME=root PATH="$path" TERM="${TERM:-dumb}" \
        ${CI:+CI="$CI"} /bin/bash -c "cd ~/quelvane && $command" || status=$?
else
    chroot "$root" env -i PATH="$path" TERM="${TERM:-dumb}" ${CI:+CI="$CI"} \
        sudo -u "$user" -H -- /bin/bash -c "cd ~/quelvane && $command" || status=$?
fi
exit "$status"
'

# run_in_release_root RELEASE USER COMMAND: runs COMMAND (a shell command line) in a
# fresh copy of RELEASE's root, in a copy of the source as a fresh clone has it in
# the home of USER (root, or a user with passwordless sudo made in the root alone).
# Its exit status is the command's. The copy goes afterwards, whatever the way out.
run_in_release_root() {
    local release=$1 user=$2 command=$3 codename tarball root archives home status
    if [ "$(id -u)" -ne 0 ]; then
        echo "scripts/test --release needs root, for mmdebstrap, chroot and mount: run it with sudo" >&2
        return 1
    fi
    private_tmp
    install_missing mmdebstrap util-linux
    # A private mount namespace starts by making every mount below / private,
    # which a chroot, whose / is no mount, cannot do.
    if ! mountpoint -q /; then
        echo "scripts/test --release needs a machine whose / is a mount point: it cannot run inside a chroot" >&2
        return 1
    fi
    codename=$(release_codename "$release")
    if [ "$codename" = "$(machine_codename)" ]; then
        echo "Debian $codename is this machine's own release: run scripts/test itself" >&2
        return 1
    fi
    tarball=$(release_root_tarball "$codename")
    archives=$(cd build/release-roots && pwd -P)/$codename-archives
    mkdir -p "$archives/partial"
    release_archives=$archives # for the EXIT trap, which runs after the function is gone
    # A folder of this run's own (several may run at once), removed on every way
    # out. The mounts are not there to go: they live in the namespace, which
    # ends with the run.
    release_run=$(mktemp -d "$(cd build/release-roots && pwd -P)/$codename-run.XXXXXX")
    trap 'if [ -n "${inside_pid:-}" ]; then kill -KILL "$inside_pid" 2>/dev/null || true; wait || true; fi
        find "$release_run/root.archives" -maxdepth 1 -name "*.deb" -type f -exec mv -n -t "$release_archives" {} + 2>/dev/null || true
        rm -rf "$release_run"' EXIT
    root=$release_run/root
    mkdir "$root" "$root.archives" "$root.work"
    trap 'exit 130' INT
    trap 'exit 143' TERM
    tar -C "$root" -xf "$tarball"
    # What a booted machine has that the root lacks: the mounted file systems'
    # list, and the name service's address to reach the archive.
    ln -sfn ../proc/self/mounts "$root/etc/mtab"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    # And its own name among the hosts, as Debian's installer writes it (sudo looks it up).
    printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n::1\tlocalhost ip6-localhost ip6-loopback\n' \
        "$(uname -n)" >"$root/etc/hosts"
    if [ "$user" = root ]; then
        home=$root/root
    else
        chroot "$root" useradd --create-home --shell /bin/bash "$user"
        printf '%s ALL=(ALL) NOPASSWD: ALL\n' "$user" >"$root/etc/sudoers.d/$user"
        chmod 0440 "$root/etc/sudoers.d/$user"
        home=$root/home/$user
    fi
    copy_source "$home/quelvane"
    if [ "$user" != root ]; then
        chroot "$root" chown -R "$user:$user" "/home/$user/quelvane"
    fi
    echo "Running '$command' in a throw-away root of Debian $codename as $user"
    # A mount namespace of its own, and a process namespace whose first process
    # ends everything in it when it ends; that one is killed when unshare ends.
    # Started in the background so that this shell can act on a signal at once;
    # Ctrl-C reaches it all the same, as in the foreground.
    unshare --mount --propagation private --pid --fork --kill-child \
        env --default-signal=INT,QUIT /bin/bash -c "$RELEASE_ROOT_INSIDE" bash "$root" "$archives" "$user" "$command" &
    inside_pid=$!
    status=0
    wait "$inside_pid" || status=$?
    inside_pid=
    return "$status"
}

# other_release: the Debian release CI proves beside the machine's own: the one
# the archive calls oldstable where the machine runs stable, else stable. apt's
# suite names say which is which, so no release is named here.
other_release() {
    if [ "$(release_codename stable)" = "$(machine_codename)" ]; then
        echo oldstable
    else
        echo stable
    fi
}
