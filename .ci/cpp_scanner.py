"""Reading C++ for the mutation step (.ci/mutation_changes.py and
.ci/mutate.py): the tokens of a source without its comments (string and
character literals kept whole, preprocessor lines blanked), the names it
includes, the lines only a Windows build compiles, the brackets of
template arguments, the enums, the function bodies and the simple
statements within them. It reads what src/ holds, not C++ at large: a
construct the program does not use may be misread.
"""
import bisect
import re
from dataclasses import dataclass

TOKEN_RE = re.compile(
    r"""
    (?P<ws>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)")
  | (?P<str>(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
  | (?P<chr>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])*')
  | (?P<num>\.?\d(?:[eEpP][+-]|[\w.'])*)
  | (?P<id>[A-Za-z_]\w*)
  | (?P<punct><<=|>>=|\.\.\.|->\*|::|->|\+\+|--|<<|>>|<=|>=|==|!=|&&|\|\||
               \+=|-=|\*=|/=|%=|&=|\|=|\^=|\S)
    """,
    re.X | re.S,
)


@dataclass
class Token:
    kind: str
    text: str
    start: int
    end: int
    line: int  # 1-based


def blank_preprocessor(text):
    """Returns text with every preprocessor line (and its continuations)
    turned into spaces, and the directives with their line numbers."""
    out = []
    directives = []
    continuing = False
    for number, line in enumerate(text.split("\n"), start=1):
        if continuing or line.lstrip().startswith("#"):
            if not continuing:
                directives.append((number, line.strip()))
            continuing = line.endswith("\\")
            out.append(" " * len(line))
        else:
            out.append(line)
    return "\n".join(out), directives


def included_names(text):
    """The names text includes in quotes (#include "NAME"), in order."""
    return re.findall(r'^[ \t]*#[ \t]*include[ \t]*"([^"\n]+)"', text, re.M)


def windows_only_lines(directives, line_count):
    """The set of lines that only a Windows build compiles: those under
    #ifdef _WIN32 (or #if defined(_WIN32)), or under the #else of
    #ifndef _WIN32."""
    frames = []  # per open #if: "win", "posix" or "other"
    marks = []   # (line, windows-only from here on)
    for number, directive in directives:
        words = directive[1:].strip()
        name = words.split()[0] if words.split() else ""
        rest = words[len(name):].strip()
        if name in ("if", "ifdef", "ifndef"):
            if name == "ifdef" and rest == "_WIN32" or name == "if" and re.fullmatch(
                    r"defined\s*\(?\s*_WIN32\s*\)?", rest):
                frames.append("win")
            elif name == "ifndef" and rest == "_WIN32" or name == "if" and re.fullmatch(
                    r"!\s*defined\s*\(?\s*_WIN32\s*\)?", rest):
                frames.append("posix")
            else:
                frames.append("other")
        elif name == "else" and frames:
            frames[-1] = {"win": "posix", "posix": "win"}.get(frames[-1], "other")
        elif name == "elif" and frames:
            frames[-1] = "other"
        elif name == "endif" and frames:
            frames.pop()
        marks.append((number, "win" in frames))
    windows = set()
    state = False
    mark_index = 0
    for number in range(1, line_count + 1):
        while mark_index < len(marks) and marks[mark_index][0] == number:
            state = marks[mark_index][1]
            mark_index += 1
        if state:
            windows.add(number)
    return windows


def tokenize(text):
    """The tokens of text, without whitespace and comments, and its
    preprocessor directives as (line, text)."""
    code, directives = blank_preprocessor(text)
    line_starts = [0] + [i + 1 for i, c in enumerate(text) if c == "\n"]
    tokens = []
    for match in TOKEN_RE.finditer(code):
        kind = match.lastgroup
        if kind in ("ws", "comment"):
            continue
        if kind == "raw":
            kind = "str"
        line = bisect.bisect_right(line_starts, match.start())
        tokens.append(Token(kind, match.group(), match.start(), match.end(), line))
    return tokens, directives


def template_brackets(tokens):
    """Indexes of the < and > that enclose template arguments."""
    marked = set()
    allowed = {"::", "*", "&", ","}
    for i, token in enumerate(tokens):
        if token.text != "<" or i == 0 or tokens[i - 1].kind != "id":
            continue
        depth = 0
        for j in range(i + 1, min(len(tokens), i + 40)):
            t = tokens[j]
            if t.text == "<":
                depth += 1
            elif t.text == ">":
                if depth == 0:
                    marked.update((i, j))
                    break
                depth -= 1
            elif not (t.kind in ("id", "num") or t.text in allowed):
                break
    return marked


def matching(tokens, i, open_text, close_text):
    """The index of the close_text that closes the open_text at tokens[i]."""
    depth = 0
    for j in range(i, len(tokens)):
        if tokens[j].text == open_text:
            depth += 1
        elif tokens[j].text == close_text:
            depth -= 1
            if depth == 0:
                return j
    raise ValueError(f"unbalanced {open_text} at line {tokens[i].line}")


def find_enums(tokens):
    """Maps each enum's name to its enumerators, in order."""
    enums = {}
    for i, token in enumerate(tokens):
        if token.text != "enum":
            continue
        j = i + 1
        if j < len(tokens) and tokens[j].text in ("class", "struct"):
            j += 1
        if j >= len(tokens) or tokens[j].kind != "id":
            continue
        name = tokens[j].text
        while j < len(tokens) and tokens[j].text not in ("{", ";"):
            j += 1
        if j >= len(tokens) or tokens[j].text != "{":
            continue
        close = matching(tokens, j, "{", "}")
        members = []
        expect = True
        depth = 0
        for t in tokens[j + 1:close]:
            if t.text in ("(", "{", "["):
                depth += 1
            elif t.text in (")", "}", "]"):
                depth -= 1
            elif depth == 0 and t.text == ",":
                expect = True
            elif depth == 0 and expect and t.kind == "id":
                members.append(t.text)
                expect = False
        if len(members) > 1:
            enums[name] = members
    return enums


@dataclass
class Function:
    name: str
    return_type: list
    body_open: int
    body_close: int


def function_head(tokens, start, brace):
    """For the body opening at tokens[brace], whose declaration starts at
    tokens[start]: the function's name and its return type's tokens."""
    k = brace - 1
    while tokens[k].text != ")":  # past const, noexcept
        k -= 1
    k = matching_back(tokens, k)
    qualifiers = {"static", "constexpr", "inline", "extern"}
    return_type = [t.text for t in tokens[start:k - 1] if t.text not in qualifiers]
    return tokens[k - 1].text, return_type


def matching_back(tokens, close):
    """The index of the '(' that the ')' at close closes."""
    depth = 0
    for k in range(close, -1, -1):
        if tokens[k].text == ")":
            depth += 1
        elif tokens[k].text == "(":
            depth -= 1
            if depth == 0:
                return k
    raise ValueError(f"unbalanced ) at line {tokens[close].line}")


def find_functions(tokens):
    """Every function body outside another function: its name, its return
    type's tokens and the indexes of its braces. The braces of namespaces
    and types are passed into; those of initializers are passed over."""
    functions = []
    start = 0  # first token of the current declaration
    i = 0
    while i < len(tokens):
        text = tokens[i].text
        if text == "{":
            head = [t.text for t in tokens[start:i]]
            opens_scope = "namespace" in head or "extern" in head or (
                any(w in head for w in ("struct", "class", "union", "enum")) and "(" not in head)
            if not opens_scope:
                close = matching(tokens, i, "{", "}")
                if i > 0 and tokens[i - 1].text in (")", "const", "noexcept"):
                    functions.append(Function(*function_head(tokens, start, i), i, close))
                    start = close + 1
                i = close + 1
                continue
            start = i + 1
        elif text in ("}", ";"):
            start = i + 1
        i += 1
    return functions


def statements(tokens, first, last):
    """The simple statements within tokens[first:last]: (start, end) index
    pairs, end being the index of the ';'."""
    found = []
    i = first
    while i < last:
        t = tokens[i]
        if t.text in ("{", "}", ";", "else", "do"):
            i += 1
        elif t.text in ("case", "default"):
            while i < last and tokens[i].text != ":":
                i += 1
            i += 1
        elif t.text in ("if", "while", "for", "switch"):
            i = matching(tokens, i + 1, "(", ")") + 1
        else:
            j = i
            depth = 0
            while j < last and not (depth == 0 and tokens[j].text == ";"):
                if tokens[j].text in ("(", "{", "["):
                    depth += 1
                elif tokens[j].text in (")", "}", "]"):
                    depth -= 1
                j += 1
            found.append((i, j))
            i = j + 1
    return found

