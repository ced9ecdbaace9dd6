# shellcheck shell=sh
# Sourced by the wrappers that need namespaces which only root may make.
#
# kp_unshare_options NAME OPTION... prints the unshare options for them,
# with a user namespace of its own, in which this user is root, when not root
# already. Where the kernel refuses a plain user its user namespace, it says
# why and exits 77, which the test runner reports as a skipped test, never as
# a passed one. Root (of any user namespace) may always make namespaces: a
# refusal there comes from something withholding root's powers (a container
# without CAP_SYS_ADMIN, a security policy), which no test may pass over, so
# it says why and exits 1.
kp_unshare_options() {
    kp_name=$1
    shift
    kp_options="$*"
    [ "$(id -u)" -eq 0 ] || kp_options="--user --map-root-user $kp_options"
    # shellcheck disable=SC2086 # the options are words
    if ! kp_error=$(unshare $kp_options true 2>&1); then
        if [ "$(id -u)" -eq 0 ]; then
            echo "$kp_name: failed: root cannot make a private namespace here ($kp_error);" \
                "root may always make them unless its powers are withheld (CAP_SYS_ADMIN)" >&2
            exit 1
        fi
        echo "$kp_name: skipped: cannot make a private namespace here ($kp_error);" \
            "these tests need root or user namespaces (sysctl kernel.unprivileged_userns_clone=1," \
            "user.max_user_namespaces above 0)" >&2
        exit 77
    fi
    echo "$kp_options"
}
