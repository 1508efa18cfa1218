"""Prints the first N ```sh blocks of a Markdown file as one shell script
that runs them in order in the same shell and stops, with the block's
status, at the first block that fails."""

import re
import sys


def main():
    path, count = sys.argv[1], int(sys.argv[2])
    with open(path, encoding="utf-8") as readme:
        blocks = re.findall(r"^```sh\n(.*?)^```$", readme.read(), re.M | re.S)
    if len(blocks) < count:
        sys.exit(f"{path}: {len(blocks)} sh blocks, expected at least {count}")
    print("set -eo pipefail")
    for number, block in enumerate(blocks[:count], 1):
        print(f"echo '-- README block {number}'")
        print(block.rstrip("\n"))
        print(f"status=$?; [ \"$status\" -eq 0 ] || "
              f"{{ echo 'README block {number} failed with status' \"$status\" >&2; exit \"$status\"; }}")


if __name__ == "__main__":
    main()
