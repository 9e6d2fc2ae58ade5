"""Release builds of the programs, of the working tree or of a revision.

A revision is exported with git archive into build-bench-revs/SHA/src and
built beside it in build-bench-revs/SHA/build, so that later runs against the
same revision reuse it; nothing of the repository's own state changes.
"""

import os
import subprocess
import tarfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PROGRAMS = ("asm-a", "asm-b", "srec-bin")


def build_tree(source, folder):
    """Configures and builds source (Release, no tests) in folder; gives folder."""
    subprocess.run(["cmake", "-S", source, "-B", folder, "-DCMAKE_BUILD_TYPE=Release",
                    "-DBUILD_TESTING=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", folder, "-j", str(os.cpu_count() or 2)], check=True,
                   stdout=subprocess.DEVNULL)
    return folder


def build_current():
    return build_tree(ROOT, os.path.join(ROOT, "build-bench"))


def commit_of(rev):
    return subprocess.run(["git", "-C", ROOT, "rev-parse", "--verify", rev + "^{commit}"],
                          check=True, capture_output=True, text=True).stdout.strip()


def build_revision(rev):
    """Builds the committed tree of rev; gives (full commit id, build folder)."""
    sha = commit_of(rev)
    base = os.path.join(ROOT, "build-bench-revs", sha)
    source = os.path.join(base, "src")
    if not os.path.isdir(source):
        partial = source + ".partial"
        os.makedirs(partial, exist_ok=True)
        archive = subprocess.Popen(["git", "-C", ROOT, "archive", "--format=tar", sha],
                                   stdout=subprocess.PIPE)
        with tarfile.open(fileobj=archive.stdout, mode="r|") as tar:
            tar.extractall(partial)
        if archive.wait() != 0:
            raise SystemExit("git archive %s failed" % rev)
        os.rename(partial, source)
    return sha, build_tree(source, os.path.join(base, "build"))


def programs(folder):
    return {name: os.path.join(folder, name) for name in PROGRAMS}
