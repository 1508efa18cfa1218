#!/usr/bin/env python3
"""Checks a manual page rendered as HTML for the Windows packages, as a
reader's browser or Notepad meets it.

usage: html_manual.py HTML LANGUAGE

- <html> names LANGUAGE (en, ko);
- every link within the page (href="#...") leads to an element of that
  id, and every section heading has an id;
- no character beyond ASCII is written as a character reference: the
  text reads in Notepad as it does in a browser;
- a Korean page (ko) names its volume in Korean in its header, and breaks
  lines between words only (word-break: keep-all).
"""
import html.parser
import re
import sys
import urllib.parse

HANGUL = re.compile(r"[\uAC00-\uD7A3]")
# A numeric character reference to a character beyond ASCII.
REFERENCE = re.compile(r"&#(x[0-9A-Fa-f]+|[0-9]+);")


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.language = None
        self.ids = set()
        self.links = []
        self.headings_without_id = []
        self.volume = ""
        self.style = ""
        self._in = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "html":
            self.language = attrs.get("lang")
        if "id" in attrs:
            self.ids.add(attrs["id"])
        if tag == "a" and attrs.get("href", "").startswith("#"):
            self.links.append(urllib.parse.unquote(attrs["href"][1:]))
        if tag in ("h1", "h2") and "id" not in attrs:
            self.headings_without_id.append(self.getpos()[0])
        if tag == "td" and attrs.get("class") == "head-vol":
            self._in = "volume"
        if tag == "style":
            self._in = "style"

    def handle_endtag(self, tag):
        if tag in ("td", "style"):
            self._in = None

    def handle_data(self, data):
        if self._in == "volume":
            self.volume += data
        elif self._in == "style":
            self.style += data


def faults(text, language):
    page = Page()
    page.feed(text)
    found = []
    if page.language != language:
        found.append(f'<html> names the language {page.language!r}, not "{language}"')
    for target in page.links:
        if target not in page.ids:
            found.append(f"the link to #{target} leads nowhere")
    for line in page.headings_without_id:
        found.append(f"line {line}: a heading without an id")
    for reference in REFERENCE.finditer(text):
        value = reference.group(1)
        code = int(value[1:], 16) if value.startswith("x") else int(value)
        if code >= 0x80:
            found.append(f"{reference.group(0)}: a character written as a reference")
            break
    if language == "ko":
        if not HANGUL.search(page.volume):
            found.append(f"the header names the volume {page.volume!r}, not in Korean")
        if not re.search(r"word-break:\s*keep-all", page.style):
            found.append("the style sheet lacks word-break: keep-all")
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__.splitlines()[2], file=sys.stderr)
        return 2
    path, language = sys.argv[1:]
    with open(path, encoding="utf-8") as page:
        text = page.read()
    found = faults(text, language)
    for fault in found:
        print(f"{path}: {fault}")
    if found:
        return 1
    print(f"{path}: lang={language}, every internal link resolves, text in UTF-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
