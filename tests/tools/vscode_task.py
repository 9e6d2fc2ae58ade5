#!/usr/bin/env python3
"""Prints the task of a VS Code tasks.json that runs the given program, one
field a line as "name<TAB>value", for editor_test.cpp: command, cwd, each
argument, the problem matcher's regular expression and group numbers, and
each word of its file location.

usage: vscode_task.py tasks.json program
"""

import json
import sys


def fields(task):
    matcher = task["problemMatcher"]
    pattern = matcher["pattern"]
    location = matcher["fileLocation"]
    if isinstance(location, str):
        location = [location]
    yield "command", task["command"]
    yield "cwd", task["options"]["cwd"]
    for arg in task["args"]:
        yield "arg", arg
    yield "regexp", pattern["regexp"]
    for group in ("file", "line", "severity", "message"):
        yield group, str(pattern[group])
    for word in location:
        yield "location", word


def main():
    path, program = sys.argv[1], sys.argv[2]
    with open(path, encoding="utf-8") as f:
        tasks = json.load(f)["tasks"]
    for task in tasks:
        if task["command"] != program:
            continue
        for name, value in fields(task):
            if "\n" in value:
                sys.exit("a line end in " + name)
            print(name + "\t" + value)
        return
    sys.exit("no task for " + program)


if __name__ == "__main__":
    main()
