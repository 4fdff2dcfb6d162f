#!/usr/bin/env python3
"""The README and docs/*.md as a newcomer reads them: every relative link and
image leads to a file of the source tree (and a #fragment to a heading of the
page it names), and every ```sh block of the README's "## Quick start" section
runs, in order, in a scratch folder with the build's programs on PATH and no
display.

    docs_test.py SOURCE_DIR BIN_DIR
"""
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

QUICK_START = "## Quick start"
FENCE = re.compile(r"^(```|~~~)\s*([\w+-]*)")
INLINE_LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+.*)?$")
HTML_TARGET = re.compile(r"<(?:img|a)\b[^>]*?\b(?:src|href)=\"([^\"]+)\"", re.IGNORECASE)
HTML_ANCHOR = re.compile(r"<a\b[^>]*?\b(?:name|id)=\"([^\"]+)\"", re.IGNORECASE)
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")


def prose_lines(text, keep_code=False):
    """The lines outside fenced code blocks, with their numbers; inline code is
    removed unless kept (a heading keeps its words)."""
    fence = None
    for number, line in enumerate(text.splitlines(), 1):
        match = FENCE.match(line.lstrip())
        if match and (fence is None or match.group(1) == fence):
            fence = match.group(1) if fence is None else None
            continue
        if fence is None:
            yield number, line if keep_code else re.sub(r"`[^`]*`", "", line)


def slug(heading):
    """The fragment a Markdown host gives a heading: lower case, punctuation dropped, spaces as -."""
    text = re.sub(r"`([^`]*)`", r"\1", heading)
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = re.sub(r"<[^>]+>", "", text).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(page):
    """Every fragment the page has: its headings' slugs (repeats numbered) and HTML anchors."""
    seen = {}
    found = set()
    text = page.read_text(encoding="utf-8")
    for _, line in prose_lines(text, keep_code=True):
        match = HEADING.match(line)
        if match:
            base = slug(match.group(1))
            count = seen.get(base, 0)
            seen[base] = count + 1
            found.add(base if count == 0 else f"{base}-{count}")
        found.update(HTML_ANCHOR.findall(line))
    return found


def link_targets(text):
    for number, line in prose_lines(text):
        for pattern in (INLINE_LINK, HTML_TARGET):
            for target in pattern.findall(line):
                yield number, target
        match = REFERENCE.match(line)
        if match:
            yield number, match.group(1)


def check_links(source, pages):
    problems = []
    count = 0
    for page in pages:
        for number, target in link_targets(page.read_text(encoding="utf-8")):
            if re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", target):
                continue  # a URL with a scheme: not a file of the tree
            count += 1
            where = f"{page.relative_to(source)}:{number}: {target}"
            path, _, fragment = target.partition("#")
            resolved = (page.parent / path).resolve() if path else page
            if not resolved.exists():
                problems.append(f"{where}: there is no {resolved.relative_to(source) if resolved.is_relative_to(source) else resolved}")
                continue
            if not resolved.is_relative_to(source.resolve()):
                problems.append(f"{where}: leads out of the source tree")
                continue
            if fragment and resolved.suffix == ".md" and fragment not in anchors(resolved):
                problems.append(f"{where}: {resolved.name} has no heading for #{fragment}")
    return count, problems


def quick_start_blocks(readme):
    """The ```sh blocks of the Quick start section, or None when it has none."""
    lines = readme.read_text(encoding="utf-8").splitlines()
    if QUICK_START not in lines:
        return None
    blocks, block, fence = [], None, None
    for line in lines[lines.index(QUICK_START) + 1:]:
        if block is None and fence is None and line.startswith("## "):
            break
        match = FENCE.match(line.strip())
        if fence is None and match:
            fence = match.group(1)
            block = [] if match.group(2) == "sh" else None
            continue
        if fence is not None and line.strip() == fence:
            if block is not None:
                blocks.append("\n".join(block) + "\n")
            block, fence = None, None
            continue
        if block is not None:
            block.append(line)
    return blocks


def run_quick_start(blocks, bin_dir):
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        home = Path(scratch) / "home"
        home.mkdir()
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(PATH=f"{bin_dir}:{env.get('PATH', '/usr/bin:/bin')}", HOME=str(home))
        for index, block in enumerate(blocks, 1):
            result = subprocess.run(["bash", "-euo", "pipefail", "-c", block], cwd=scratch, env=env,
                                    stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=240)
            if result.returncode != 0:
                problems.append(f"Quick start block {index} exited {result.returncode}:\n{block}"
                                f"--- its output:\n{result.stdout}{result.stderr}")
    return problems


def main():
    source, bin_dir = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    readme = source / "README.md"
    pages = [readme] + sorted((source / "docs").glob("*.md"))
    count, problems = check_links(source, pages)
    print(f"{count} relative links and images in {len(pages)} pages")

    blocks = quick_start_blocks(readme)
    if blocks is None:
        problems.append(f'README.md has no section headed exactly "{QUICK_START}"')
    elif not blocks:
        problems.append(f'README.md\'s "{QUICK_START}" section has no ```sh block')
    else:
        problems += run_quick_start(blocks, bin_dir)
        print(f"{len(blocks)} Quick start blocks run")

    for problem in problems:
        print(f"FAILED: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
