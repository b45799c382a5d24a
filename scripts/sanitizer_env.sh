# Sourced: the settings under which the sanitizer build runs, for its tests and
# for anything started from them (the executable, the fuzzers).
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Stop at the first report, with a stack, and fail.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:check_initialization_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$repo_root/tests/sanitizers/lsan.supp:print_suppressions=0"
