#!/usr/bin/env python3
"""What ctest runs said, for a person: the tests that failed, with counts, and
why each skipped test was skipped. It reads ctest's standard output (as saved
with tee) and, for the reasons, its --output-junit file.

  test-report.py skipped LOG JUNIT          each skipped test and the reason it gave
  test-report.py failed LOG                 each failed test, "NAME (WHY)" one a line
  test-report.py summary [--failed WHAT]... STEP LOG [STEP LOG]...
                                            the closing lines of a run of several steps,
                                            with failures of other kinds (each --failed)
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

LISTED_TEST = re.compile(r"^\s*\d+ - (.+) \((.+)\)$")
COUNTS = re.compile(r"^\d+% tests passed, (\d+) tests? failed out of (\d+)$")


def listed_tests(log_lines, heading):
    """The (name, why) pairs of a list ctest prints under a heading."""
    tests = []
    inside = False
    for line in log_lines:
        if line == heading:
            inside = True
            continue
        match = LISTED_TEST.match(line) if inside else None
        if match:
            tests.append((match.group(1), match.group(2)))
        else:
            inside = False
    return tests


def read_log(path):
    with open(path, encoding="utf-8", errors="replace") as log:
        return log.read().splitlines()


def failed_tests(log_lines):
    return listed_tests(log_lines, "The following tests FAILED:")


def counts(log_lines):
    """(failed, total) as ctest counted them, or None if it printed no count."""
    for line in log_lines:
        match = COUNTS.match(line)
        if match:
            return int(match.group(1)), int(match.group(2))
    return None


def skip_reasons(junit_path):
    """Each test's last line of output, by name: a skipped test's reason."""
    reasons = {}
    for case in ElementTree.parse(junit_path).getroot().iter("testcase"):
        output = case.findtext("system-out") or ""
        lines = [line.strip() for line in output.splitlines() if line.strip()]
        reasons[case.get("name")] = lines[-1] if lines else ""
    return reasons


def report_skipped(log_path, junit_path):
    skipped = listed_tests(read_log(log_path), "The following tests did not run:")
    if not skipped:
        return
    reasons = skip_reasons(junit_path)
    for name, _ in skipped:
        print(f"skipped: {name}: {reasons.get(name) or 'it gave no reason'}")


def report_summary(steps, other_failures):
    """Prints the failed tests of each step, and returns 1 if there are any."""
    lines = [f"  {failure}" for failure in other_failures]
    failed_total = len(other_failures)
    for step, log_path in steps:
        log_lines = read_log(log_path)
        failed = failed_tests(log_lines)
        counted = counts(log_lines)
        if counted is None:
            lines.append(f"  {step}: ctest ran no test (its message is above)")
            continue
        failed_total += len(failed)
        if failed:
            names = ", ".join(f"{name} ({why})" for name, why in failed)
            lines.append(f"  {step}: {len(failed)} of {counted[1]} failed: {names}")
    if not lines:
        return 0
    print(f"Some tests FAILED, {failed_total} in all:" if failed_total else "Some steps FAILED:")
    print("\n".join(lines))
    return 1


def main(arguments):
    if len(arguments) == 3 and arguments[0] == "skipped":
        report_skipped(arguments[1], arguments[2])
        return 0
    if len(arguments) == 2 and arguments[0] == "failed":
        for name, why in failed_tests(read_log(arguments[1])):
            print(f"{name} ({why})")
        return 0
    if arguments[:1] == ["summary"]:
        other_failures = []
        arguments = arguments[1:]
        while arguments[:1] == ["--failed"] and len(arguments) >= 2:
            other_failures.append(arguments[1])
            arguments = arguments[2:]
        if arguments and len(arguments) % 2 == 0:
            return report_summary(list(zip(arguments[0::2], arguments[1::2])), other_failures)
    print(__doc__.strip(), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
