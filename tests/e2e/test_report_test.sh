#!/usr/bin/env bash
# tools/test-report.py on what a real ctest run prints: a small project of its
# own whose tests pass, fail, crash, skip with a reason or cannot start. The
# report names exactly the failed ones with their count, and each skipped one
# with its reason.
#   test_report_test.sh SOURCE_DIR CMAKE CTEST
set -euo pipefail
source=$(realpath "$1") cmake=$2 ctest=$3
report=$source/tools/test-report.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# Each case: a test's name, its command (run by sh), and what ctest makes of it:
# passed, failed (with ctest's word for why) or skipped (with the reason it prints).
cases=(
  'first_passes|exit 0|passed'
  'second_fails|echo "something broke"; exit 1|failed:Failed'
  'third_skips|echo "some words first"; echo "Not run: it needs a thing this machine lacks"; exit 77|skipped:Not run: it needs a thing this machine lacks'
  'fourth_crashes|kill -SEGV $$|failed:SEGFAULT'
  'fifth_skips_silently|exit 77|skipped:it gave no reason'
  'sixth_passes|echo fine|passed'
)
project=$work/project
mkdir "$project"
{
  echo 'cmake_minimum_required(VERSION 3.16)'
  echo 'project(report_cases LANGUAGES NONE)'
  echo 'enable_testing()'
  for entry in "${cases[@]}"; do
    IFS='|' read -r name command _ <<<"$entry"
    printf '%s\n' "$command" >"$project/$name.sh"
    echo "add_test(NAME $name COMMAND sh \${CMAKE_SOURCE_DIR}/$name.sh)"
    echo "set_tests_properties($name PROPERTIES SKIP_RETURN_CODE 77)"
  done
  # A test whose program is not there: ctest counts it as failed, "Not Run".
  echo 'add_test(NAME seventh_cannot_start COMMAND /nonexistent/program)'
} >"$project/CMakeLists.txt"
cases+=('seventh_cannot_start||failed:Not Run')
"$cmake" -S "$project" -B "$work/build" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; exit 1; }
"$ctest" --test-dir "$work/build" --output-junit "$work/junit.xml" >"$work/ctest.log" 2>&1 || true

expected_failed= expected_skipped= failed_count=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name _ outcome <<<"$entry"
  case $outcome in
    failed:*) expected_failed+="$name (${outcome#failed:})"$'\n'; failed_count=$((failed_count + 1)) ;;
    skipped:*) expected_skipped+="skipped: $name: ${outcome#skipped:}"$'\n' ;;
  esac
done

got=$(python3 "$report" failed "$work/ctest.log")
[ "$got" = "${expected_failed%$'\n'}" ] || fail "failed: got [$got], expected [${expected_failed%$'\n'}]"
got=$(python3 "$report" skipped "$work/ctest.log" "$work/junit.xml")
[ "$got" = "${expected_skipped%$'\n'}" ] || fail "skipped: got [$got], expected [${expected_skipped%$'\n'}]"

# The summary of two steps, one of them this run and one that ran no test, and
# a failure of another kind.
: >"$work/empty.log"
summary_status=0
summary=$(python3 "$report" summary --failed "Other: it broke" "Step one" "$work/ctest.log" \
          "Step two" "$work/empty.log") || summary_status=$?
[ "$summary_status" -eq 1 ] || fail "summary with failures: exit status $summary_status, expected 1"
grep -qx "  Other: it broke" <<<"$summary" || fail "the summary leaves out the other failure: [$summary]"
first_line="Some tests FAILED, $((failed_count + 1)) in all:"
[ "$(head -n1 <<<"$summary")" = "$first_line" ] || fail "summary begins [$(head -n1 <<<"$summary")], expected [$first_line]"
grep -qF "  Step one: $failed_count of ${#cases[@]} failed: " <<<"$summary" ||
  fail "the summary does not count $failed_count of ${#cases[@]} in step one: [$summary]"
while IFS= read -r line; do
  [ -z "$line" ] || grep -qF "$line" <<<"$summary" || fail "the summary does not name $line: [$summary]"
done <<<"$expected_failed"
grep -qF "  Step two: ctest ran no test" <<<"$summary" || fail "the summary says nothing of step two: [$summary]"

# Every test passing: nothing to say, status 0.
"$ctest" --test-dir "$work/build" -R 'passes$' >"$work/passing.log" 2>&1 || true
summary_status=0
summary=$(python3 "$report" summary "Step one" "$work/passing.log") || summary_status=$?
[ "$summary_status" -eq 0 ] && [ -z "$summary" ] ||
  fail "with every test passing the summary said [$summary], status $summary_status"

if [ "$failures" -ne 0 ]; then
  echo "--- ctest's output:" >&2
  cat "$work/ctest.log" >&2
  exit 1
fi
echo "The report names the $failed_count failed tests and each skipped test's reason."
