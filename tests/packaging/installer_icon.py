#!/usr/bin/env python3
"""Checks the installer's icon against the script it was drawn by.

usage: installer_icon.py SCRIPT ICON

- SCRIPT (cmake/wordfilter_icon.py) writes exactly the bytes of ICON
  (cmake/wordfilter.ico): the committed icon is the one its source draws;
- ICON is a Windows icon holding, among others, the 16, 32 and 48 pixel
  pictures that Windows shows, each a 32-bit bitmap of its size that lies
  whole inside the file.
"""
import os
import struct
import subprocess
import sys
import tempfile


def images(data):
    """The icon's pictures: a list of (size, bits per pixel, bitmap)."""
    reserved, kind, count = struct.unpack_from("<HHH", data)
    if (reserved, kind) != (0, 1):
        raise ValueError("not an icon")
    found = []
    for index in range(count):
        width, height, _, _, _, bits, length, offset = struct.unpack_from(
            "<BBBBHHII", data, 6 + 16 * index)
        image = data[offset:offset + length]
        if len(image) != length:
            raise ValueError(f"picture {index} ends past the file")
        header, bitmap_width, bitmap_height = struct.unpack_from("<Iii", image)
        size = width or 256
        if (height or 256) != size or (header, bitmap_width, bitmap_height) != (40, size, 2 * size):
            raise ValueError(f"picture {index} is not a square bitmap of the size listed")
        found.append((size, bits, image))
    return found


def main():
    script, icon = sys.argv[1:]
    with open(icon, "rb") as committed:
        data = committed.read()
    failures = []
    try:
        pictures = images(data)
        sizes = {size for size, bits, _ in pictures if bits == 32}
        for size in (16, 32, 48):
            if size not in sizes:
                failures.append(f"{icon}: no 32-bit picture of {size} pixels")
    except (ValueError, struct.error) as error:
        failures.append(f"{icon}: {error}")
    with tempfile.TemporaryDirectory() as scratch:
        drawn = os.path.join(scratch, "wordfilter.ico")
        subprocess.run([sys.executable, script, drawn], check=True)
        with open(drawn, "rb") as output:
            if output.read() != data:
                failures.append(f"{icon} is not what {script} draws: run "
                                f"python3 {script} {icon} and commit both")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
