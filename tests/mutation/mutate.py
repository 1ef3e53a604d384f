#!/usr/bin/env python3
"""The mutation round: puts one plausible fault at a time into a copy of the tree, builds it
and runs the test workflow's tests, to see whether some test catches the fault.

Each fault is a row of faults.txt (its format is described at the top of that file). The
checked-out tree is only read: every slot works in a copy of its own under $TMPDIR (the
tracked files and the untracked ones that git does not ignore, as they are in the working
tree), with a build directory of its own that persists from fault to fault, so that a fault
costs an incremental build. A row whose text no longer matches exactly once is stale and
counted apart; a row marked unobservable is not run and is reported apart with its reason.

Exit status: 0 when every fault run is caught, or the score reaches --goal; 1 when it does
not, or a row is stale, or the unmutated copy does not pass its tests; 2 on a usage error.
"""

import argparse
import dataclasses
import json
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
DEFAULT_TABLE = HERE / "faults.txt"
DEFAULT_SOURCE = HERE.parent.parent

CAUGHT_TEST = "caught: a test failed"
CAUGHT_BUILD = "caught: does not build"
CAUGHT_TIMEOUT = "caught: timed out"
SURVIVED = "survived"
STALE_MISSING = "stale: text not found"
STALE_AMBIGUOUS = "ambiguous"
UNOBSERVABLE = "unobservable"
CAUGHT = (CAUGHT_TEST, CAUGHT_BUILD, CAUGHT_TIMEOUT)
STALE = (STALE_MISSING, STALE_AMBIGUOUS)


class UsageError(Exception):
    pass


@dataclasses.dataclass
class Fault:
    id: str
    room: str
    file: str
    kind: str
    what: str
    match: str
    replace: str
    unobservable: str = ""
    line: int = 0


@dataclasses.dataclass
class Outcome:
    fault: Fault
    status: str
    detail: str = ""
    seconds: float = 0.0


# ---------------------------------------------------------------------------------------
# The table


FIELD = re.compile(r"^(room|file|kind|what|unobservable):\s*(.*)$")
BLOCK = re.compile(r"^--- (match|replace)$")


def parse_table(path):
    """Reads the rows of the table; a malformed row is a usage error naming its line."""
    faults, current, block, block_lines = [], None, None, []
    known = set()

    def finish_row(lineno):
        if current is None:
            return
        for name in ("room", "file", "kind", "what"):
            if not getattr(current, name):
                raise UsageError(f"{path}:{current.line}: fault {current.id} has no '{name}:'")
        if not current.match:
            raise UsageError(f"{path}:{current.line}: fault {current.id} has no '--- match' block")
        if current.match == current.replace:
            raise UsageError(f"{path}:{current.line}: fault {current.id} replaces its text by itself")
        faults.append(current)

    lines = Path(path).read_text(encoding="utf-8").split("\n")
    for lineno, text in enumerate(lines, 1):
        if block is not None:
            if text == "--- end":
                setattr(current, block, "".join(line + "\n" for line in block_lines))  # whole lines
                block, block_lines = None, []
            else:
                block_lines.append(text)
            continue
        if text.startswith("== "):
            finish_row(lineno)
            fault_id = text[3:].strip()
            if not fault_id or fault_id in known:
                raise UsageError(f"{path}:{lineno}: fault id '{fault_id}' is empty or used twice")
            known.add(fault_id)
            current = Fault(fault_id, "", "", "", "", "", "", line=lineno)
        elif not text.strip() or text.startswith("#"):
            continue
        elif current is None:
            raise UsageError(f"{path}:{lineno}: a field before the first '== ID' line")
        elif m := BLOCK.match(text):
            block = m.group(1)
        elif m := FIELD.match(text):
            setattr(current, m.group(1), m.group(2).strip())
        else:
            raise UsageError(f"{path}:{lineno}: not a field, a block or a row: {text!r}")
    if block is not None:
        raise UsageError(f"{path}: fault {current.id}: '--- {block}' block without '--- end'")
    finish_row(len(lines))
    return faults


def select(faults, names):
    """The rows named by id or by room, in table order; all rows when no name is given."""
    if not names:
        return faults
    rooms = {f.room for f in faults}
    ids = {f.id for f in faults}
    unknown = [n for n in names if n not in rooms and n not in ids]
    if unknown:
        raise UsageError(f"no fault or room named {', '.join(unknown)} (see --list)")
    wanted = set(names)
    return [f for f in faults if f.id in wanted or f.room in wanted]


def mutated_text(source, fault):
    """The file's text with the fault put in, or the stale status when the match is not unique."""
    path = Path(source) / fault.file
    if not path.is_file():
        return None, STALE_MISSING
    text = path.read_text(encoding="utf-8")
    count = text.count(fault.match)
    if count == 0:
        return None, STALE_MISSING
    if count > 1:
        return None, STALE_AMBIGUOUS
    return text.replace(fault.match, fault.replace), ""


# ---------------------------------------------------------------------------------------
# --check: every row still matches, and its fault keeps the project's layout


def layout_differs(clang_format, source, fault, text):
    """Whether clang-format would change the mutated file (then the format test alone
    would catch the fault, which proves nothing about the tests)."""
    if not clang_format or not fault.file.endswith((".cpp", ".h", ".c", ".hpp")):
        return False
    done = subprocess.run([clang_format, f"--assume-filename={fault.file}"], input=text,
                          capture_output=True, text=True, cwd=source)
    return done.returncode != 0 or done.stdout != text


def check(faults, source):
    clang_format = shutil.which("clang-format")
    problems = 0
    for fault in faults:
        text, stale = mutated_text(source, fault)
        if stale:
            print(f"{fault.id}: {stale} in {fault.file}")
            problems += 1
        elif layout_differs(clang_format, source, fault, text):
            print(f"{fault.id}: the fault changes the layout of {fault.file} (clang-format)")
            problems += 1
    print(f"{len(faults) - problems} of {len(faults)} rows match their text exactly once")
    return 0 if problems == 0 else 1


# ---------------------------------------------------------------------------------------
# Slots: private copies of the tree, each with its own build


class Interrupted(Exception):
    pass


class Processes:
    """The process groups started by the round, so that an interrupt ends them all."""

    def __init__(self):
        self.lock = threading.Lock()
        self.running = set()
        self.stopping = False

    def run(self, command, cwd, timeout, log):
        with self.lock:
            if self.stopping:
                raise Interrupted()
            child = subprocess.Popen(command, cwd=cwd, stdout=log, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL, start_new_session=True)
            self.running.add(child)
        try:
            return child.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.end(child)
            return None
        finally:
            with self.lock:
                self.running.discard(child)
            if self.stopping:
                raise Interrupted()

    @staticmethod
    def end(child):
        try:
            os.killpg(child.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        child.wait()

    def stop_all(self):
        with self.lock:
            self.stopping = True
            children = list(self.running)
        for child in children:
            self.end(child)


def tree_files(source):
    listed = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            cwd=source, capture_output=True, check=True).stdout
    return [name for name in listed.decode().split("\0") if name]


def copy_tree(source, files, destination):
    """Copies the files whose bytes differ from the copy's (all of them into an empty one),
    so that a copy kept from an earlier round rebuilds only what changed.  A file copied
    over an older one takes the present time: the source's own time may be older than what
    the copy's build made from a fault's text, and the build would then keep that."""
    for name in files:
        origin = Path(source) / name
        if not origin.is_file() and not origin.is_symlink():
            continue  # deleted in the working tree
        target = destination / name
        if not target.exists() and not target.is_symlink():
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(origin, target, follow_symlinks=False)
        elif not same_bytes(origin, target):
            target.unlink()
            shutil.copy(origin, target, follow_symlinks=False)


def same_bytes(one, other):
    if one.is_symlink() or other.is_symlink():
        return one.is_symlink() and other.is_symlink() and os.readlink(one) == os.readlink(other)
    return one.lstat().st_size == other.lstat().st_size and one.read_bytes() == other.read_bytes()


class Slot:
    def __init__(self, number, root, source, files, processes, ctest_jobs, left_out=()):
        self.number = number
        self.tree = root / f"slot{number}"
        self.tree.mkdir(exist_ok=True)
        copy_tree(source, files, self.tree)
        self.processes = processes
        self.ctest_jobs = ctest_jobs
        self.left_out = "^(" + "|".join(("mutation",) + tuple(re.escape(label) for label in left_out)) + ")$"
        self.log_dir = root / "logs"

    def step(self, name, command, timeout):
        log_path = self.log_dir / f"{name}.log"
        with open(log_path, "w") as log:
            status = self.processes.run(command, self.tree, timeout, log)
        return status, log_path

    def build(self, name, timeout):
        return self.step(name + ".build", ["cmake", "--build", "--preset", "default"], timeout)

    def test(self, name, timeout):
        # The table's own check is left out: in a mutated copy it finds the fault's row stale.
        return self.step(name + ".test", ["ctest", "--preset", "default", "-j", str(self.ctest_jobs),
                                          "--stop-on-failure", "-LE", self.left_out], timeout)

    def prepare(self, timeout, baseline):
        """Configures and builds the unmutated copy, and tests it: a round over a tree that
        fails its own tests would count every fault as caught."""
        status, log = self.step(f"slot{self.number}.configure", ["cmake", "--preset", "default"], timeout)
        if status == 0:
            status, log = self.build(f"slot{self.number}", timeout)
        if status == 0 and baseline:
            status, log = self.test(f"slot{self.number}", timeout)
        return status == 0, log

    def try_fault(self, fault, text, timeout):
        path = self.tree / fault.file
        original = path.read_bytes()
        started = time.monotonic()
        try:
            path.write_text(text, encoding="utf-8")
            status, log = self.build(fault.id, timeout)
            if status is None:
                return Outcome(fault, CAUGHT_TIMEOUT, "the build", time.monotonic() - started)
            if status != 0:
                return Outcome(fault, CAUGHT_BUILD, "", time.monotonic() - started)
            left = max(1.0, timeout - (time.monotonic() - started))
            status, log = self.test(fault.id, left)
            seconds = time.monotonic() - started
            if status is None:
                return Outcome(fault, CAUGHT_TIMEOUT, "the tests", seconds)
            if status != 0:
                return Outcome(fault, CAUGHT_TEST, ", ".join(failed_tests(log)), seconds)
            return Outcome(fault, SURVIVED, "", seconds)
        finally:
            path.write_bytes(original)


FAILED_LINE = re.compile(r"^\s*\d+ - (\S+) \((Failed|Timeout|SEGFAULT|Subprocess aborted|Not Run|Exception)")


def failed_tests(log_path):
    names = []
    for line in Path(log_path).read_text(errors="replace").splitlines():
        if m := FAILED_LINE.match(line):
            names.append(m.group(1))
    return names


# ---------------------------------------------------------------------------------------
# The round


def run_round(faults, source, options, processes, progress):
    jobs, ctest_jobs, timeout = options.jobs, options.ctest_jobs, options.timeout
    outcomes = []
    work = queue.Queue()
    for fault in faults:
        if fault.unobservable:
            outcomes.append(Outcome(fault, UNOBSERVABLE, fault.unobservable))
            continue
        text, stale = mutated_text(source, fault)
        if stale:
            outcomes.append(Outcome(fault, stale))
        else:
            work.put((fault, text))
    runnable = work.qsize()
    if runnable == 0:
        return outcomes
    kept = options.scratch is not None
    root = Path(options.scratch).resolve() if kept else Path(tempfile.mkdtemp(prefix="qel-mutation-"))
    try:
        (root / "logs").mkdir(parents=True, exist_ok=True)
        files = tree_files(source)
        jobs = min(jobs, runnable)
        progress(f"preparing {jobs} copies of the tree (configure, build, test the unmutated copy)")
        slots = [Slot(n, root, source, files, processes, ctest_jobs, options.leave_out) for n in range(jobs)]
        ready = parallel([lambda s=s: s.prepare(timeout * 3, options.baseline) for s in slots])
        for ok, log in ready:
            if not ok:
                raise RuntimeError("the unmutated copy of the tree does not build or pass its tests:\n"
                                   + tail(log))
        lock = threading.Lock()
        done = [0]

        def serve(slot):
            while True:
                try:
                    fault, text = work.get_nowait()
                except queue.Empty:
                    return
                outcome = slot.try_fault(fault, text, timeout)
                with lock:
                    outcomes.append(outcome)
                    done[0] += 1
                    progress(f"[{done[0]}/{runnable}] {fault.id}: {outcome.status}"
                             + (f" ({outcome.detail})" if outcome.detail else "")
                             + f", {outcome.seconds:.0f} s")

        parallel([lambda s=s: serve(s) for s in slots])
    finally:
        processes.stop_all()  # an interrupt or an error leaves none running in the copies
        if not kept:
            shutil.rmtree(root, ignore_errors=True)
    return outcomes


def parallel(calls):
    results, errors = [None] * len(calls), []

    def run(index, call):
        try:
            results[index] = call()
        except BaseException as error:  # re-raised in the main thread
            errors.append(error)

    threads = [threading.Thread(target=run, args=(i, c), daemon=True) for i, c in enumerate(calls)]
    for thread in threads:
        thread.start()
    for thread in threads:
        while thread.is_alive():
            thread.join(0.5)
    if errors:
        raise errors[0]
    return results


def tail(path, lines=30):
    try:
        return "\n".join(Path(path).read_text(errors="replace").splitlines()[-lines:])
    except OSError:
        return ""


# ---------------------------------------------------------------------------------------
# The score


def score_by_room(outcomes, table_order):
    rooms = {}
    for room in dict.fromkeys(f.room for f in table_order):
        rooms[room] = {"caught": 0, "built_and_caught": 0, "total": 0, "survived": 0,
                       "does_not_build": 0, "timed_out": 0, "stale": 0, "unobservable": 0}
    for outcome in outcomes:
        counts = rooms[outcome.fault.room]
        if outcome.status in STALE:
            counts["stale"] += 1
        elif outcome.status == UNOBSERVABLE:
            counts["unobservable"] += 1
        else:
            counts["total"] += 1
            if outcome.status in CAUGHT:
                counts["caught"] += 1
            if outcome.status == CAUGHT_TEST:
                counts["built_and_caught"] += 1
            if outcome.status == CAUGHT_BUILD:
                counts["does_not_build"] += 1
            if outcome.status == CAUGHT_TIMEOUT:
                counts["timed_out"] += 1
            if outcome.status == SURVIVED:
                counts["survived"] += 1
    return {room: counts for room, counts in rooms.items() if any(counts.values())}


def totals(rooms):
    keys = next(iter(rooms.values())).keys() if rooms else []
    return {key: sum(counts[key] for counts in rooms.values()) for key in keys}


def fraction(caught, total):
    return caught / total if total else 1.0


def text_report(outcomes, rooms, overall, seconds):
    lines = ["room                  caught/total  does not build  timed out  stale  unobservable"]
    for room, c in list(rooms.items()) + [("overall", overall)]:
        lines.append(f"{room:<20}  {c['caught']:>5}/{c['total']:<5}  {c['does_not_build']:>14}  "
                     f"{c['timed_out']:>9}  {c['stale']:>5}  {c['unobservable']:>12}")
    lines.append(f"score: {overall['caught']}/{overall['total']} caught "
                 f"({100 * fraction(overall['caught'], overall['total']):.0f} %) in {seconds:.0f} s")
    for title, statuses in (("survived", (SURVIVED,)), ("stale", STALE), ("unobservable", (UNOBSERVABLE,))):
        chosen = [o for o in outcomes if o.status in statuses]
        if chosen:
            lines.append(f"{title}:")
            for o in chosen:
                reason = f" [{o.status}]" if title == "stale" else (f" ({o.detail})" if o.detail else "")
                lines.append(f"  {o.fault.id} ({o.fault.file}, {o.fault.kind}): {o.fault.what}{reason}")
    return "\n".join(lines) + "\n"


def json_report(outcomes, rooms, overall, seconds):
    return json.dumps({
        "seconds": round(seconds, 1),
        "overall": overall,
        "rooms": rooms,
        "faults": [{"id": o.fault.id, "room": o.fault.room, "file": o.fault.file, "kind": o.fault.kind,
                    "what": o.fault.what, "status": o.status, "detail": o.detail,
                    "seconds": round(o.seconds, 1)} for o in outcomes],
    }, indent=2) + "\n"


def tsv_report(outcomes):
    clean = lambda s: s.replace("\t", " ").replace("\n", " ")
    rows = ["id\troom\tfile\tkind\tstatus\tdetail\tseconds\twhat"]
    rows += [f"{o.fault.id}\t{o.fault.room}\t{o.fault.file}\t{o.fault.kind}\t{o.status}\t"
             f"{clean(o.detail)}\t{o.seconds:.1f}\t{clean(o.fault.what)}" for o in outcomes]
    return "\n".join(rows) + "\n"


# ---------------------------------------------------------------------------------------
# The command line


def goal_fraction(text):
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a number: {text!r}")
    if not 0.0 <= value <= 1.0:
        raise argparse.ArgumentTypeError(f"a fraction between 0 and 1, not {text}")
    return value


def positive(text):
    try:
        value = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a whole number: {text!r}")
    if value < 1:
        raise argparse.ArgumentTypeError(f"at least 1, not {value}")
    return value


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="mutate.py", description="Puts each fault of the table into a copy of the tree, one at a "
        "time, builds it, runs the test workflow's tests and reports which faults the tests catch.")
    parser.add_argument("names", nargs="*", metavar="ID|ROOM", help="only these faults or rooms")
    parser.add_argument("-j", "--jobs", type=positive, default=3, help="copies of the tree run in parallel (3)")
    parser.add_argument("--ctest-jobs", type=positive, default=4, help="tests run in parallel in each copy (4)")
    parser.add_argument("--timeout", type=positive, default=1200,
                        help="seconds for one fault, its build and its tests (1200)")
    parser.add_argument("--leave-out", metavar="LABEL", action="append", default=[],
                        help="leave out the tests of this ctest label (repeatable), such as valgrind on a loaded machine")
    parser.add_argument("--goal", type=goal_fraction, help="exit with 0 when this fraction is caught")
    parser.add_argument("--list", action="store_true", help="list the faults and exit")
    parser.add_argument("--check", action="store_true",
                        help="check that every row matches its file exactly once and keeps its layout; run nothing")
    parser.add_argument("--json", metavar="FILE", help="also write the outcome as JSON")
    parser.add_argument("--tsv", metavar="FILE", help="also write one line per fault, tab-separated")
    parser.add_argument("--scratch", metavar="DIR",
                        help="keep the copies and their builds in DIR for the next round (default: a "
                        "directory under $TMPDIR, removed at the end)")
    parser.add_argument("--no-baseline", dest="baseline", action="store_false",
                        help="do not test the unmutated copies first")
    parser.add_argument("--table", default=str(DEFAULT_TABLE), help="the table of faults (faults.txt beside the script)")
    parser.add_argument("--source", default=str(DEFAULT_SOURCE), help="the tree to mutate (the one holding the script)")
    return parser.parse_args(argv)


def interrupt(*_):
    raise KeyboardInterrupt()


def main(argv):
    options = parse_arguments(argv)
    try:
        faults = select(parse_table(options.table), options.names)
    except (UsageError, OSError) as error:
        print(f"mutate.py: {error}", file=sys.stderr)
        return 2
    if options.list:
        for f in faults:
            mark = f"  [unobservable: {f.unobservable}]" if f.unobservable else ""
            print(f"{f.id:<14} {f.room:<12} {f.file}  {f.kind}: {f.what}{mark}")
        return 0
    if options.check:
        return check(faults, options.source)

    processes = Processes()
    previous = signal.getsignal(signal.SIGTERM)
    signal.signal(signal.SIGTERM, interrupt)
    started = time.monotonic()
    try:
        outcomes = run_round(faults, options.source, options, processes,
                             lambda line: print(line, file=sys.stderr, flush=True))
    except (KeyboardInterrupt, Interrupted):
        processes.stop_all()
        print("mutate.py: interrupted; the tree is as it was, and so are the copies of --scratch "
              "(others are removed)", file=sys.stderr)
        return 130
    except RuntimeError as error:
        processes.stop_all()
        print(f"mutate.py: {error}", file=sys.stderr)
        return 1
    finally:
        signal.signal(signal.SIGTERM, previous)
    seconds = time.monotonic() - started
    order = {f.id: n for n, f in enumerate(faults)}
    outcomes.sort(key=lambda o: order[o.fault.id])
    rooms = score_by_room(outcomes, faults)
    overall = totals(rooms)
    sys.stdout.write(text_report(outcomes, rooms, overall, seconds))
    if options.json:
        Path(options.json).write_text(json_report(outcomes, rooms, overall, seconds))
    if options.tsv:
        Path(options.tsv).write_text(tsv_report(outcomes))
    if overall.get("stale", 0):
        return 1
    reached = fraction(overall.get("caught", 0), overall.get("total", 0))
    if overall.get("survived", 0) == 0 or (options.goal is not None and reached >= options.goal):
        return 0
    return 1


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except BrokenPipeError:  # a reader such as head that stopped early
        sys.exit(0)
