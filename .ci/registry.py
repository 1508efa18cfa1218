"""Reads and writes the registry files of reg export and reg import (a
.reg file: UTF-16 with a byte-order mark), so that the installer's check
sees a registry value byte for byte, whatever its length, and sets one
without the limits of a command line.

usage: registry.py write KEY NAME TYPE FILE <TEXT
       registry.py value FILE KEY NAME
       registry.py key FILE KEY

write writes to FILE a .reg file that sets the value NAME of KEY to the
text on standard input (UTF-8, taken whole), as TYPE: REG_SZ or
REG_EXPAND_SZ. value prints, from the export FILE, the type of the value
NAME of KEY, a line end and its text without its terminating NUL; or
"absent" if KEY has no such value. key prints "present" if FILE holds KEY,
else "absent". Names of keys and values are compared without regard to
case, as Windows compares them. A file that cannot be read or parsed ends
the script with status 2.
"""
import re
import sys

HEADER = "Windows Registry Editor Version 5.00"
TYPES = {"REG_SZ": "hex(1)", "REG_EXPAND_SZ": "hex(2)"}


def fail(message):
    print(f"registry.py: {message}", file=sys.stderr)
    sys.exit(2)


def write(key, name, kind, path):
    text = sys.stdin.buffer.read().decode("utf-8")
    data = (text + "\0").encode("utf-16-le")
    hexed = ",".join(f"{byte:02x}" for byte in data)
    lines = [HEADER, "", f"[{key}]", f'"{name}"={TYPES[kind]}:{hexed}', ""]
    with open(path, "w", encoding="utf-16", newline="\r\n") as out:
        out.write("\n".join(lines))


def sections(path):
    """The export's keys, upper-cased, each with its value lines joined."""
    try:
        with open(path, encoding="utf-16") as source:
            text = source.read()
    except (OSError, UnicodeError) as error:
        fail(f"{path}: {error}")
    lines = text.replace("\\\n  ", "").splitlines()
    if not lines or lines[0] != HEADER:
        fail(f"{path}: not an export of reg")
    found = {}
    current = None
    for line in lines[1:]:
        if line.startswith("[") and line.endswith("]"):
            current = found.setdefault(line[1:-1].upper(), [])
        elif line and current is not None:
            current.append(line)
    return found


def value(path, key, name):
    pattern = re.compile(r'"((?:[^"\\]|\\.)*)"=(.*)')
    for line in sections(path).get(key.upper(), []):
        match = pattern.fullmatch(line)
        if not match:
            fail(f"{path}: cannot parse {line[:60]}")
        if match.group(1).upper() != name.upper():
            continue
        data = match.group(2)
        if data.startswith('"') and data.endswith('"'):
            return "REG_SZ", re.sub(r"\\(.)", r"\1", data[1:-1])
        for kind, prefix in TYPES.items():
            if data.startswith(prefix + ":"):
                raw = bytes(int(byte, 16) for byte in data[len(prefix) + 1:].split(",") if byte)
                text = raw.decode("utf-16-le")
                if text.endswith("\0"):
                    text = text[:-1]
                return kind, text
        return "OTHER", data
    return None


def main():
    if len(sys.argv) == 6 and sys.argv[1] == "write":
        write(*sys.argv[2:])
    elif len(sys.argv) == 5 and sys.argv[1] == "value":
        found = value(*sys.argv[2:])
        sys.stdout.buffer.write(b"absent" if found is None else
                                (found[0] + "\n" + found[1]).encode("utf-8"))
    elif len(sys.argv) == 4 and sys.argv[1] == "key":
        print("present" if sys.argv[3].upper() in sections(sys.argv[2]) else "absent")
    else:
        fail(__doc__.split("\n\n")[1])


main()
