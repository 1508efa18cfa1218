"""The changes .ci/mutate.py seeds into a C++ source, each made alone:

  - a comparison flipped: == and !=, < and >=, <= and >, > and <=, >= and <
  - a bound moved: < and <=, > and >=, back and forth
  - && for || and back
  - an integer constant one up and one down
  - a ! dropped
  - a statement deleted (calls, assignments, increments, return, break)
  - true for false and back
  - a return value swapped: a bool negated, an integer 0, a pointer
    nullptr, an enumerator the next of its enum

Comments, string and character literals and preprocessor lines are never
changed. Each change is named by file, function, the line's text and the
change, and #N when it recurs on the same text: never by a line number,
so that the list of harmless ones outlives edits elsewhere.
"""
import re
from dataclasses import dataclass

from cpp_scanner import (find_functions, matching, statements, template_brackets, tokenize,
                         windows_only_lines)

INTEGER_RE = re.compile(r"^(0[xX][0-9a-fA-F']+|0[bB][01']+|\d[\d']*)([uUlLzZ]*)$")

ASSIGNMENTS = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="}
NOT_STATEMENT_STARTS = {
    "const", "constexpr", "static", "auto", "unsigned", "signed", "bool", "char", "int",
    "long", "short", "float", "double", "void", "struct", "class", "enum", "union", "using",
    "typedef", "namespace", "static_assert", "if", "for", "while", "do", "switch", "else",
    "case", "default", "goto", "try", "catch", "throw", "thread_local", "volatile",
}
INTEGER_TYPES = {
    "int", "long", "short", "unsigned", "signed", "size_t", "ptrdiff_t", "ssize_t",
    "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t",
    "intptr_t", "uintptr_t",
}
NEGATED = {"==": "!=", "!=": "==", "<": ">=", ">=": "<", ">": "<=", "<=": ">"}
BOUND = {"<": "<=", "<=": "<", ">": ">=", ">=": ">"}


@dataclass
class Mutant:
    path: str       # relative to the tree, with forward slashes
    function: str   # the enclosing function, or "-"
    line: int       # first line the change touches (1-based)
    last_line: int
    line_text: str  # that line, whitespace collapsed
    change: str     # what the change does
    start: int      # the span of the source replaced
    end: int
    replacement: str
    windows_only: bool
    occurrence: int = 1

    @property
    def key(self):
        text = f"{self.path}, {self.function}: `{self.line_text}` {self.change}"
        return text if self.occurrence == 1 else f"{text} #{self.occurrence}"


def deletable(tokens, start, end):
    first = tokens[start]
    if first.text in ("return", "break", "continue", "++", "--", "*"):
        return True
    if first.text == "(" and end - start > 2 and tokens[start + 1].text == "void":
        return True
    if first.kind != "id" or first.text in NOT_STATEMENT_STARTS:
        return False
    i = start + 1
    while i < end:
        t = tokens[i]
        if t.text in ("::", ".", "->") and i + 1 < end and tokens[i + 1].kind == "id":
            i += 2
        elif t.text == "[":
            i = matching(tokens, i, "[", "]") + 1
        else:
            break
    return i < end and (tokens[i].text in ASSIGNMENTS or tokens[i].text in ("(", "++", "--"))


def integer_neighbours(text):
    """The constants one up and one down, as source text."""
    match = INTEGER_RE.match(text)
    if not match:
        return []
    digits, suffix = match.groups()
    plain = digits.replace("'", "")
    if plain[:2].lower() in ("0x", "0b"):
        value = int(plain, 0)
    else:
        value = int(plain, 8 if plain.startswith("0") and len(plain) > 1 else 10)
    if digits[:2] in ("0x", "0X"):
        shown = lambda v: f"0x{v:X}" if v >= 0 else f"(-0x{-v:X})"
    else:
        shown = lambda v: str(v) if v >= 0 else f"(-{-v})"
    return [(f"'{text}' -> '{value + 1}'", shown(value + 1) + suffix),
            (f"'{text}' -> '{value - 1}'", shown(value - 1) + suffix)]


def token_changes(tokens, templates):
    """The changes of single tokens: (index, what, replacement)."""
    for i, t in enumerate(tokens):
        if t.kind == "num":
            for change, replacement in integer_neighbours(t.text):
                yield i, change, replacement
        elif t.kind == "id" and t.text in ("true", "false"):
            other = "false" if t.text == "true" else "true"
            yield i, f"'{t.text}' -> '{other}'", other
        elif t.kind == "punct" and i not in templates:
            if t.text in NEGATED:
                yield i, f"'{t.text}' -> '{NEGATED[t.text]}'", NEGATED[t.text]
            if t.text in BOUND:
                yield i, f"'{t.text}' -> '{BOUND[t.text]}'", BOUND[t.text]
            if t.text in ("&&", "||"):
                other = "||" if t.text == "&&" else "&&"
                yield i, f"'{t.text}' -> '{other}'", other
            if t.text == "!":
                yield i, "drop '!'", ""


def return_swaps(tokens, start, end, function, enums):
    """The swapped values of the statement `return EXPRESSION;` at
    tokens[start:end + 1]: (what, first token, last token, replacement)."""
    expression = tokens[start + 1:end]
    texts = [t.text for t in expression]
    first, last = start + 1, end - 1
    rtype = function.return_type
    if rtype and rtype[-1] == "*":
        if texts != ["nullptr"]:
            yield "return value -> 'nullptr'", first, last, "nullptr"
    elif rtype == ["bool"]:
        if texts not in (["true"], ["false"]):
            yield "return value negated", first, last, None
    elif rtype and rtype[-1] in INTEGER_TYPES:
        literal = len(texts) == 1 and expression[0].kind == "num" or (
            len(texts) == 2 and texts[0] == "-" and expression[1].kind == "num")
        if not literal:
            yield "return value -> '0'", first, last, "0"
    for k in range(len(expression) - 2):
        name, colons, member = expression[k:k + 3]
        if colons.text == "::" and name.text in enums and member.text in enums[name.text]:
            members = enums[name.text]
            following = members[(members.index(member.text) + 1) % len(members)]
            yield (f"return value '{name.text}::{member.text}' -> '{name.text}::{following}'",
                   first + k + 2, first + k + 2, following)


def mutants_of(path, text, enums):
    """Every change of one file, in the order of the source."""
    tokens, directives = tokenize(text)
    lines = text.split("\n")
    windows = windows_only_lines(directives, len(lines))
    functions = find_functions(tokens)
    owner = {}
    for f in functions:
        for i in range(f.body_open, f.body_close + 1):
            owner[i] = f
    found = []

    def add(first, last, change, start, end, replacement, line_of=None):
        f = owner.get(first)
        line = tokens[first if line_of is None else line_of].line
        found.append(Mutant(
            path=path, function=f.name if f else "-", line=line,
            last_line=tokens[last].line, line_text=" ".join(lines[line - 1].split()),
            change=change, start=start, end=end, replacement=replacement,
            windows_only=line in windows))

    for i, change, replacement in token_changes(tokens, template_brackets(tokens)):
        add(i, i, change, tokens[i].start, tokens[i].end, replacement)
    for f in functions:
        for start, end in statements(tokens, f.body_open + 1, f.body_close):
            if deletable(tokens, start, end):
                add(start, end, "delete statement", tokens[start].start, tokens[end].end, "{}")
            if tokens[start].text != "return" or end == start + 1:
                continue
            for change, first, last, replacement in return_swaps(tokens, start, end, f, enums):
                span = text[tokens[first].start:tokens[last].end]
                add(start, end, change, tokens[first].start, tokens[last].end,
                    f"!({span})" if replacement is None else replacement, line_of=start)

    found.sort(key=lambda m: (m.start, m.end))
    seen = {}
    for m in found:
        base = (m.function, m.line_text, m.change)
        seen[base] = seen.get(base, 0) + 1
        m.occurrence = seen[base]
    return found
