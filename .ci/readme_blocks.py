"""Prints the first N ```sh blocks of a Markdown file as one shell script
that runs them in order in the same shell and stops, with its status, at
the first command that fails. A line of a block holds a command or a chain
of commands joined by && (where bash's -e does not stop), so the status is
checked after each line that does not go on to the next."""

import re
import sys

# A line that ends in one of these goes on to the next.
CONTINUED = ("\\", "&&", "||", "|")


def main():
    path, count = sys.argv[1], int(sys.argv[2])
    with open(path, encoding="utf-8") as readme:
        blocks = re.findall(r"^```sh\n(.*?)^```$", readme.read(), re.M | re.S)
    if len(blocks) < count:
        sys.exit(f"{path}: {len(blocks)} sh blocks, expected at least {count}")
    print("set -eo pipefail")
    for number, block in enumerate(blocks[:count], 1):
        print(f"echo '-- README block {number}'")
        for line in block.rstrip("\n").split("\n"):
            print(line)
            text = line.strip()
            if not text or text.startswith("#") or text.endswith(CONTINUED):
                continue
            print(f"status=$?; [ \"$status\" -eq 0 ] || "
                  f"{{ echo 'README block {number} failed with status' \"$status\" >&2; "
                  f"exit \"$status\"; }}")


if __name__ == "__main__":
    main()
