# shellcheck shell=sh
# Sourced by the wrappers that need namespaces which only root may make.
#
# kp_unshare_options NAME OPTION... prints the unshare options for them,
# with a user namespace of its own, in which this user is root, when not root
# already. Where the kernel refuses, it says why and exits 77, which the test
# runner reports as a skipped test, never as a passed one.
kp_unshare_options() {
    kp_name=$1
    shift
    kp_options="$*"
    [ "$(id -u)" -eq 0 ] || kp_options="--user --map-root-user $kp_options"
    # shellcheck disable=SC2086 # the options are words
    if ! kp_error=$(unshare $kp_options true 2>&1); then
        echo "$kp_name: skipped: cannot make a private namespace here ($kp_error);" \
            "these tests need root or user namespaces (sysctl kernel.unprivileged_userns_clone=1)" >&2
        exit 77
    fi
    echo "$kp_options"
}
