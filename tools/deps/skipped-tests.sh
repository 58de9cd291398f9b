# Reads a platform's list of tests the port cannot run (tools/<platform>/linux-only-tests.txt:
# "file PATH -- reason" and "test NAME -- reason" lines), tells each with its reason through the
# caller's `say`, and sets SKIP_FILTER to the GoogleTest filter that leaves out the named tests.
# Sourced by the test scripts of the ports.
#
#   read_skipped_tests LIST HEADING
read_skipped_tests() {
    local list=$1 line kind rest name reason
    local skips=()
    say "$2"
    while IFS= read -r line; do
        kind=${line%% *}
        rest=${line#* }
        name=${rest%% -- *}
        reason=${rest#* -- }
        case $kind in
            file) say "  all tests of $name: $reason" ;;
            test)
                say "  $name: $reason"
                skips+=("$name")
                ;;
        esac
    done < <(grep -E '^(file|test) ' "$list")
    SKIP_FILTER=*
    if [[ ${#skips[@]} -gt 0 ]]; then
        SKIP_FILTER="*-$(IFS=:; echo "${skips[*]}")"
    fi
}
