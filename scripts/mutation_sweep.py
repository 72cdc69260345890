#!/usr/bin/env python3
"""Plants single-edit faults in C++ sources, one at a time, and prints each
one that no test catches.

  scripts/mutation_sweep.py [--base REV] [--list] [--from N | --only N,M,...]
                            [--modules] [PATH...]

The faults go into every line of the C++ files named (a folder names the
C++ files in it) or, with none named, into the lines that this branch and
the working tree add or change against the merge base with REV (default
main), so that a small change is swept in minutes; tests/ and bench/ are
left alone. The operators are a fixed list, applied at every place they fit, so
two runs over the same sources plant the same faults in the same order:
a comparison flipped, a bound moved by one, a call or check dropped, a
constant changed, two arguments swapped.

Each fault is built and tested in a scratch clone of the working tree under
the system's temporary folder, removed at the end: a fault the build refuses
is skipped; the quick tests (the quick test preset's: the native tree's
suite, which runs in seconds) must catch each other one. A fault they miss
in code the modules' checks run (decoder/, plugin/, platform/, host/ and
cli/, some of which the quick tree never builds) goes to those checks
too, once every fault has met the native tests (labels win32, win64 and
host32: the real modules under Wine and the 32-bit one under the 32-bit
host, in a full native build made then), and is skipped there if that build
refuses it; they take minutes a fault, so the native tests' survivors are
printed as found and the run may be stopped there. --list prints the faults,
numbered as the sweep numbers them, without running anything; --from N
begins at the Nth, to go on with a stopped sweep; --only N,M,... plants
those alone, to sweep a run's survivors again once tests are added;
--modules sends every fault in that code to the modules' checks, caught
natively or not, for what the stand-in does not model. Not run by CI; see
docs/contributing.md.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SOURCE_SUFFIXES = (".cpp", ".h")
UNSWEPT_FOLDERS = ("tests/", "bench/")
# The code that the modules' checks run: the plug-in's own, the hosts' loaders
# and brindle's routes to a module, which the quick tree partly never builds.
MODULE_FOLDERS = ("decoder/", "plugin/", "platform/", "host/", "cli/")
MODULE_LABELS = "win32|win64|host32"
# Per test, as a fault may make a loop endless: several times the longest
# test's time (about 10 s for the quick tests under a sweep's load, a few
# minutes for the module's checks, whose 32-bit ones run emulated).
QUICK_TEST_TIMEOUT_SECONDS = 60
MODULE_TEST_TIMEOUT_SECONDS = 300
SLOW_TEST_SECONDS = 1.0
QUICK_PRESET = "quick"  # the native tree alone and its tests
QUICK_TREE = "build-quick"
COST_DATA = "Testing/Temporary/CTestCostData.txt"
FAILED_TESTS = "Testing/Temporary/LastTestsFailed.log"
COST_LINE = re.compile(r"^(\S+) \d+ (\S+)$", re.MULTILINE)  # a test, its runs, its seconds

SYMMETRIC_WORDS = {"add", "adds", "and", "avg", "max", "min", "mul", "mulhi", "mullo", "or", "xor"}
KEYWORDS = {
    "alignas", "alignof", "asm", "case", "catch", "decltype", "defined", "delete", "do", "else",
    "for", "if", "new", "noexcept", "operator", "return", "sizeof", "static_assert", "switch",
    "throw", "while",
}

COMPARISON = re.compile(r"(?<= )(==|!=|<=|>=|<|>)(?= )")
FLIPPED = {"==": "!=", "!=": "==", "<": ">=", "<=": ">", ">": "<=", ">=": "<"}
MOVED = {"<": "<=", "<=": "<", ">": ">=", ">=": ">"}
LOGICAL = re.compile(r" (&&|\|\|) ")
TERNARY = re.compile(r" [?:] ")
OPERAND_LEADS = (" && ", " || ", " ? ", " : ", "return ", " = ")
INTEGER = re.compile(r"(?<![\w.])(0[xX][0-9A-Fa-f]+|\d+)([uUlL]*)(?![\w.])")
TRUTH = re.compile(r"\b(true|false)\b")
CALL = re.compile(r"([A-Za-z_]\w*)\(")
QUALIFIERS = re.compile(r"(\w+::)+$")
CALL_STATEMENT = re.compile(r"^(?:[A-Za-z_][\w:]*(?:(?:\.|->)[A-Za-z_]\w*)*)\(")
DECLARED_NAME = re.compile(r"[\w>*&]\s+$")
STATEMENT_BEFORE = re.compile(r"([;{}]|^(case .*|default):)$")


@dataclass
class Mutant:
    path: str  # relative to the repository
    line: int  # 1-based, the first line edited
    column: int  # 1-based, where the edit begins
    operator: str
    before: str
    after: str
    lines: dict  # 0-based line number -> its new text

    def describe(self):
        place = f"{self.path}:{self.line}:{self.column}"
        return f"{place}: {self.operator}: {self.before!r} -> {self.after!r}"


# ---- reading C++ ----


# Comments and literals, where no operator is looked for.
NOT_CODE = re.compile(
    r"//[^\n]*"
    r"|/\*.*?\*/"
    r'|\bR"(?P<end>[^(\s]*)\(.*?\)(?P=end)"'
    r'|"(?:\\.|[^"\\\n])*"'
    r"|'(?:\\.|[^'\\\n])*'",
    re.DOTALL,
)


def masked_lines(text):
    """The lines of text with comments and literals blanked, so that
    operators are looked for in code alone; lengths are kept."""
    blank = lambda match: re.sub(r"[^\n]", " ", match.group(0))
    return NOT_CODE.sub(blank, text).split("\n")


def is_code(masked):
    stripped = masked.strip()
    return bool(stripped) and not stripped.startswith(("#", "static_assert"))


def closing(masked, at, opening, close):
    """Index of the bracket that closes the one at `at`, on this line, or -1."""
    depth = 0
    for i in range(at, len(masked)):
        if masked[i] == opening:
            depth += 1
        elif masked[i] == close:
            depth -= 1
            if depth == 0:
                return i
    return -1


def top_level_commas(masked, start, end):
    """Indexes of the commas between start and end that separate arguments."""
    commas = []
    depth = 0
    for i in range(start, end):
        if masked[i] in "([{":
            depth += 1
        elif masked[i] in ")]}":
            depth -= 1
        elif masked[i] == "," and depth == 0:
            commas.append(i)
    return commas


def operand_end(masked, start):
    """Where the operand of && or || that begins at start ends, or -1 when it
    does not end on this line."""
    depth = 0
    for i in range(start, len(masked)):
        c = masked[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return i
            depth -= 1
        elif depth == 0 and (c in ";," or LOGICAL.match(masked, i) or TERNARY.match(masked, i)):
            return i
    return -1


def operand_start(masked, end):
    """Where the operand of && or || that ends at end begins, or -1 when it
    does not begin on this line."""
    depth = 0
    for i in range(end - 1, -1, -1):
        c = masked[i]
        if c in ")]}":
            depth += 1
        elif c in "([{":
            if depth == 0:
                return i + 1
            depth -= 1
        elif depth == 0 and (c in ";," or masked.endswith(OPERAND_LEADS, 0, i + 1)):
            return i + 1
    return -1


# ---- the operators ----


@dataclass
class Edit:
    operator: str
    at: int  # 0-based column
    before: str
    after: str
    line: str  # the line with the edit made


def replacing(operator, line, start, end, new):
    return Edit(operator, start, line[start:end].strip(), new, line[:start] + new + line[end:])


def comparison_edits(line, masked):
    for match in COMPARISON.finditer(masked):
        op, (start, end) = match.group(1), match.span(1)
        yield replacing("comparison flipped", line, start, end, FLIPPED[op])
        if op in MOVED:
            yield replacing("bound moved by one", line, start, end, MOVED[op])


def operand_edits(line, masked):
    """One operand of && or || dropped, with the operator."""
    for match in LOGICAL.finditer(masked):
        end = operand_end(masked, match.end())
        if end > match.end():
            yield replacing("check dropped", line, match.start(1), end, "")
        start = operand_start(masked, match.start())
        if 0 <= start < match.start() and masked[start : match.start()].strip():
            yield replacing("check dropped", line, start, match.end(), "")


def changed_constant(literal):
    """One less, or 1 for 0, written as the literal is (hex stays hex)."""
    hexadecimal = literal[:2] in ("0x", "0X")
    value = int(literal, 16 if hexadecimal else 10)
    new = value - 1 if value > 0 else 1
    if not hexadecimal:
        return str(new)
    digits = literal[2:]
    new_digits = f"{new:0{len(digits)}x}"
    return literal[:2] + (new_digits.upper() if digits.upper() == digits else new_digits)


def constant_edits(line, masked):
    for match in INTEGER.finditer(masked):
        literal = match.group(1)
        if len(literal) > 1 and literal[0] == "0" and literal[1] not in "xX":
            continue  # octal: none in this code
        yield replacing("constant changed", line, *match.span(1), changed_constant(literal))
    for match in TRUTH.finditer(masked):
        new = "false" if match.group(1) == "true" else "true"
        yield replacing("constant changed", line, *match.span(1), new)


def symmetric(name):
    """Whether the function's name says its first two arguments may trade
    places: min, max, a sum, a product, and, or, xor (std::min, MulHigh,
    _mm_and_si128)."""
    words = re.findall(r"[A-Z]?[a-z]+", name)
    return any(word.lower() in SYMMETRIC_WORDS for word in words[:2])


def argument_edits(line, masked):
    """The first two arguments of a call, where it has two, they differ and
    the function is no symmetric one."""
    for match in CALL.finditer(masked):
        if match.group(1) in KEYWORDS or symmetric(match.group(1)):
            continue
        before = QUALIFIERS.sub("", masked[: match.start()])
        if DECLARED_NAME.search(before) and not before.rstrip().endswith(("return", "else")):
            continue  # a declaration's parameters, or an object's construction
        if not before and not line[:1].isspace():
            continue  # a constructor's definition
        open_at = match.end() - 1
        close_at = closing(masked, open_at, "(", ")")
        commas = top_level_commas(masked, open_at + 1, close_at) if close_at > 0 else []
        if not commas:
            continue
        start, end = open_at + 1, commas[1] if len(commas) > 1 else close_at
        first, second = line[start : commas[0]].strip(), line[commas[0] + 1 : end].strip()
        if first != second:
            indent = line[start : commas[0]][: -len(line[start : commas[0]].lstrip()) or None]
            yield replacing("arguments swapped", line, start, end, f"{indent}{second}, {first}")


LINE_OPERATORS = (comparison_edits, operand_edits, constant_edits, argument_edits)


def statement_end(masked, first):
    """The last line of the statement that begins on line first: where its
    parentheses close and a ; ends it; -1 if it holds a brace."""
    depth = 0
    for i in range(first, len(masked)):
        if "{" in masked[i] or "}" in masked[i]:
            return -1
        depth += masked[i].count("(") - masked[i].count(")")
        if depth == 0 and masked[i].rstrip().endswith(";"):
            return i
    return -1


def block_end(masked, first):
    """The line of the } alone that closes the block opened on line first,
    or -1."""
    depth = 0
    for i in range(first, len(masked)):
        depth += masked[i].count("{") - masked[i].count("}")
        if depth == 0:
            return i if masked[i].strip() == "}" else -1
    return -1


def next_code(masked, index, step):
    """The code on the nearest line before (step -1) or after (1) index."""
    index += step
    while 0 <= index < len(masked):
        if masked[index].strip():
            return masked[index].strip()
        index += step
    return ""


def dropped_statements(path, lines, masked):
    """A call made as a statement of its own, and an if with its body (no
    else), dropped whole; the lines stay, empty."""
    for index, text in enumerate(masked):
        stripped = text.strip()
        if not is_code(text) or not STATEMENT_BEFORE.search(next_code(masked, index, -1) or ";"):
            continue
        call = CALL_STATEMENT.match(stripped)
        if call and re.split(r"\W", stripped)[0] in KEYWORDS:
            continue
        check = stripped.startswith("if (")
        if check and stripped.endswith("{"):
            last = block_end(masked, index)
        elif call or check:
            last = statement_end(masked, index)
        else:
            continue
        if last < 0 or next_code(masked, last, 1).startswith("else"):
            continue
        shown = lines[index].strip() + (" ..." if last > index else "")
        column = len(text) - len(text.lstrip()) + 1
        operator = "check dropped" if check else "call dropped"
        edited = {i: "" for i in range(index, last + 1)}
        yield Mutant(path, index + 1, column, operator, shown, "", edited)


def mutants_of(path):
    text = (ROOT / path).read_text()
    lines = text.split("\n")
    masked = masked_lines(text)
    found = []
    for index, (line, mask) in enumerate(zip(lines, masked)):
        if not is_code(mask):
            continue
        for operator in LINE_OPERATORS:
            for edit in operator(line, mask):
                found.append(
                    Mutant(path, index + 1, edit.at + 1, edit.operator, edit.before, edit.after,
                           {index: edit.line})
                )
    found.extend(dropped_statements(path, lines, masked))
    found.sort(key=lambda m: (m.line, m.column))  # stable: then in operator order
    return found


# ---- which files ----


def git(*arguments, cwd=ROOT):
    return subprocess.run(
        ["git", *arguments], cwd=cwd, check=True, capture_output=True, text=True
    ).stdout


def swept(path):
    return path.endswith(SOURCE_SUFFIXES) and not path.startswith(UNSWEPT_FOLDERS)


def named_files(paths):
    """Every line of the C++ files named, or in the folders named."""
    missing = [p for p in paths if not (ROOT / p).exists()]
    if missing:
        sys.exit(f"mutation_sweep: no such file or folder: {' '.join(missing)}")
    named = git("ls-files", "--cached", "--others", "--exclude-standard", "--", *paths).split()
    return {p: None for p in sorted(set(named)) if swept(p)}


HUNK = re.compile(r"^@@ -\S+ \+(\d+)(?:,(\d+))? @@", re.MULTILINE)


def changed_lines(base):
    """The lines that this branch and the working tree add or change against
    the merge base with base, by file; None for a file new to git."""
    merge_base = git("merge-base", base, "HEAD").strip()
    changed = {}
    for path in git("diff", "--name-only", "--diff-filter=AM", merge_base).split():
        if swept(path):
            lines = set()
            for hunk in HUNK.finditer(git("diff", "-U0", merge_base, "--", path)):
                first, count = int(hunk.group(1)), int(hunk.group(2) or 1)
                lines.update(range(first, first + count))
            changed[path] = lines
    for path in git("ls-files", "--others", "--exclude-standard").split():
        if swept(path):
            changed[path] = None
    return dict(sorted(changed.items()))


# ---- building and testing in the scratch clone ----


class Scratch:
    def __init__(self):
        """A clone of HEAD with the working tree's changes on top, since the
        module's checks build the release from a git tree's files."""
        # Resolved, as CMake writes the paths of the tests' programs.
        self.path = Path(tempfile.mkdtemp(prefix="brindle-sweep-")).resolve()
        git("clone", "--quiet", "--shared", "--no-checkout", str(ROOT), str(self.path))
        git("checkout", "--quiet", git("rev-parse", "HEAD").strip(), cwd=self.path)
        changed = git("diff", "--name-only", "--no-renames", "-z", "HEAD").split("\0")
        changed += git("ls-files", "--others", "--exclude-standard", "-z").split("\0")
        for name in filter(None, changed):
            target = self.path / name
            if (ROOT / name).is_file():
                target.parent.mkdir(parents=True, exist_ok=True)
                shutil.copy2(ROOT / name, target)
            else:
                target.unlink(missing_ok=True)
        self.quick_tests_known = None  # QuickTest for each, once the baseline ran
        self.rebuilt = set()  # the files the last quick build made anew
        self.module_tree_ready = None  # unknown until the first module check

    def run(self, *command):
        return subprocess.run(
            command, cwd=self.path, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
        ).returncode == 0

    def quick_build(self):
        """Builds the quick tree and notes which of the files the tests run
        it made anew."""
        inputs = set().union(*(t.inputs for t in self.quick_tests_known or []))
        before = {path: stamp(path) for path in inputs}
        built = self.run("cmake", "--build", "--preset", QUICK_PRESET)
        self.rebuilt = {path for path in inputs if stamp(path) != before[path]}
        return built

    def ctest(self, *selection):
        return self.run(
            "ctest", "--preset", QUICK_PRESET, "--stop-on-failure", "--timeout",
            str(QUICK_TEST_TIMEOUT_SECONDS), *selection,
        )

    def baseline(self):
        """Builds the quick tree and runs its tests unchanged; notes which
        files each test runs and which tests take long, by the durations
        ctest keeps."""
        if not (self.run("cmake", "--preset", QUICK_PRESET) and self.quick_build() and self.ctest()):
            return False
        costs = (self.path / QUICK_TREE / COST_DATA).read_text().split("\n---")[0]
        slow = {
            test.group(1)
            for test in COST_LINE.finditer(costs)
            if float(test.group(2)) >= SLOW_TEST_SECONDS
        }
        tree = self.path / QUICK_TREE
        # Listed through the preset, whose label filter -I numbers after.
        listing = subprocess.run(
            ["ctest", "--preset", QUICK_PRESET, "--show-only=json-v1"],
            cwd=self.path, capture_output=True, text=True, check=True,
        ).stdout
        self.quick_tests_known = [
            QuickTest(number, test["name"] in slow, frozenset({
                Path(word) for word in test.get("command", [])
                if Path(word).is_relative_to(tree) and Path(word).is_file()
            }))
            for number, test in enumerate(json.loads(listing)["tests"], 1)
        ]
        return True

    def quick_tests(self):
        """The quick tests in three runs, each to its first failure: those
        that run a file the fault's build made anew, then the short ones of
        the rest, then the long ones. A test that catches a fault is nearly
        always in the first run, which is all most faults cost. Without the
        durations of earlier runs, ctest starts the tests in the order they
        are declared, last run's failures first, rather than the longest
        first."""
        (self.path / QUICK_TREE / COST_DATA).unlink(missing_ok=True)
        affected = [t for t in self.quick_tests_known if t.inputs & self.rebuilt]
        rest = [t for t in self.quick_tests_known if not t.inputs & self.rebuilt]
        short = [t for t in rest if not t.slow]
        slow = [t for t in rest if t.slow]
        return all(
            self.ctest("-I", "0,0,0," + ",".join(str(t.number) for t in tests))
            for tests in (affected, short, slow)
            if tests
        )

    def module_build(self):
        return self.run("cmake", "--build", "--preset", "native")

    def module_checks(self):
        return self.run(
            "ctest", "--preset", "all", "-L", MODULE_LABELS, "--timeout",
            str(MODULE_TEST_TIMEOUT_SECONDS),
        )

    def prepare_module_tree(self):
        """Builds the full tree once; its checks must pass before any fault."""
        if self.module_tree_ready is None:
            print("  (making the module's trees and checking them, without a fault)", flush=True)
            ready = (
                self.run("cmake", "--preset", "native")
                and self.module_build()
                and self.module_checks()
            )
            if not ready:
                failed = self.path / "build" / FAILED_TESTS
                names = failed.read_text().split() if failed.exists() else ["the build"]
                print(f"  the module's checks fail without a fault ({' '.join(names)}):"
                      " survivors go unchecked there")
            self.module_tree_ready = ready
        return self.module_tree_ready

    def planted(self, mutant):
        return Planted(self.path / mutant.path, mutant.lines)

    def judged(self, mutant, build, tests, caught):
        """The verdict on a fault: the build refuses it, the tests catch it
        (the verdict caught names them), or it survives."""
        with self.planted(mutant):
            if not build():
                return "not built"
            return caught if not tests() else "survived"

    def remove(self):
        # A run stopped during the modules' checks can leave their Wine
        # sessions (tests/wine/CMakeLists.txt) holding on; they end here.
        for tree in ("win32", "win64"):
            session = self.path / "build" / tree / "wine-session"
            if session.is_dir():
                environment = dict(os.environ, BRINDLE_WINE_SESSION=str(session))
                subprocess.run(["bash", "scripts/wine.sh", "stop"], cwd=self.path, env=environment)
        shutil.rmtree(self.path, ignore_errors=True)


@dataclass(frozen=True)
class QuickTest:
    number: int  # as ctest numbers it under the quick preset, for its -I
    slow: bool
    inputs: frozenset  # the quick tree's files its command names: its program, a script's programs


def stamp(path):
    """What changes when a build makes the file anew."""
    try:
        return path.stat().st_mtime_ns
    except FileNotFoundError:
        return None


class Planted:
    """The fault written into the scratch file, taken out again on exit."""

    def __init__(self, path, lines):
        self.path = path
        self.edits = lines

    def __enter__(self):
        self.original = self.path.read_text()
        lines = self.original.split("\n")
        for index, text in self.edits.items():
            lines[index] = text
        self.path.write_text("\n".join(lines))

    def __exit__(self, *exception):
        self.path.write_text(self.original)


def sweep(chosen, total, all_to_modules):
    """The native tests over the chosen (number, fault) pairs, then the
    modules' checks over the survivors in the code they run (over every
    fault there, with all_to_modules): those cost minutes a fault, so the
    native picture is whole long before them."""
    scratch = Scratch()
    counts = {"not built": 0, "caught by the native tests": 0, "caught by the module's checks": 0}
    survivors = {}  # number: fault
    to_modules = []
    missed_by_modules = []  # caught natively, missed by the modules' checks (all_to_modules)
    try:
        print(f"scratch clone: {scratch.path}", flush=True)
        if not scratch.baseline():
            sys.exit("mutation_sweep: the native tests fail without a fault; mend that first")
        for number, mutant in chosen:
            started = time.monotonic()
            verdict = scratch.judged(mutant, scratch.quick_build, scratch.quick_tests,
                                     "caught by the native tests")
            report(number, total, mutant, verdict, started)
            if verdict == "survived":
                survivors[number] = mutant
            else:
                counts[verdict] += 1
            in_module = mutant.path.startswith(MODULE_FOLDERS)
            if in_module and (verdict == "survived" or all_to_modules and verdict != "not built"):
                to_modules.append((number, mutant))
        if to_modules:
            print(f"\n{len(survivors)} survived the native tests; {len(to_modules)} faults"
                  " in code the modules' checks run meet them now:", flush=True)
        if to_modules and scratch.prepare_module_tree():
            for number, mutant in to_modules:
                started = time.monotonic()
                # Code the quick tree never built may not compile in the modules' trees.
                verdict = scratch.judged(mutant, scratch.module_build, scratch.module_checks,
                                         "caught by the module's checks")
                caught_natively = number not in survivors
                if caught_natively and verdict == "survived":
                    verdict = "missed by the module's checks (caught by the native tests)"
                    missed_by_modules.append(mutant)
                report(number, total, mutant, verdict, started)
                if not caught_natively and verdict != "survived":
                    del survivors[number]
                    counts[verdict] += 1
    finally:
        scratch.remove()
    print(f"\n{len(chosen)} faults planted:")
    for verdict, count in counts.items():
        print(f"  {count} {verdict}")
    print(f"  {len(survivors)} survived")
    for mutant in survivors.values():
        print(f"SURVIVED {mutant.describe()}")
    for mutant in missed_by_modules:
        print(f"MISSED BY THE MODULES' CHECKS {mutant.describe()}")
    return 1 if survivors else 0


def numbered(number, total, mutant):
    """A fault with its number, as --list and the sweep print it and --from takes it."""
    return f"[{number}/{total}] {mutant.describe()}"


def report(number, total, mutant, verdict, started):
    seconds = time.monotonic() - started
    print(f"{numbered(number, total, mutant)}: {verdict} ({seconds:.0f} s)", flush=True)


def main():
    parser = argparse.ArgumentParser(
        description="Plants single-edit faults and prints those no test catches."
    )
    parser.add_argument("paths", nargs="*", metavar="PATH", help="files or folders to sweep")
    parser.add_argument(
        "--base", default="main", help="with no PATH: sweep the lines changed since (main)"
    )
    parser.add_argument("--list", action="store_true", help="print the faults, plant none")
    start = parser.add_mutually_exclusive_group()
    start.add_argument(
        "--from", dest="first", type=int, default=1, metavar="N",
        help="begin at the Nth fault (the [N/total] printed): to go on with a stopped sweep",
    )
    start.add_argument(
        "--only", type=numbers, default=None, metavar="N,M,...",
        help="plant only the faults of these numbers: to sweep again the survivors of a run",
    )
    parser.add_argument(
        "--modules", action="store_true",
        help="every fault in code the modules' checks run meets them, caught natively or not",
    )
    arguments = parser.parse_args()
    os.chdir(ROOT)
    files = named_files(arguments.paths) if arguments.paths else changed_lines(arguments.base)
    mutants = [
        m
        for path, lines in files.items()
        for m in mutants_of(path)
        if lines is None or not lines.isdisjoint(i + 1 for i in m.lines)
    ]
    if not mutants:
        print(f"0 faults in {len(files)} files" if arguments.list
              else "mutation_sweep: no C++ source to sweep")
        return 0
    wanted = arguments.only or range(arguments.first, len(mutants) + 1)
    if not all(1 <= n <= len(mutants) for n in [arguments.first, *wanted]):
        sys.exit(f"mutation_sweep: --from and --only take 1 to {len(mutants)}")
    chosen = [(number, mutants[number - 1]) for number in wanted]
    if arguments.list:
        for number, mutant in chosen:
            print(numbered(number, len(mutants), mutant))
        print(f"{len(mutants)} faults in {len(files)} files")
        return 0
    return sweep(chosen, len(mutants), arguments.modules)


def numbers(text):
    """--only's list: fault numbers, comma-separated, each once, in the order given."""
    try:
        return list(dict.fromkeys(int(n) for n in text.split(",")))
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a list of numbers: {text}")


if __name__ == "__main__":
    sys.exit(main())
