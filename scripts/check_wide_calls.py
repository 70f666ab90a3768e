#!/usr/bin/env python3
"""Fails when the program's sources call a system function in its "A" (ANSI code page) form.

An "A" function converts every text and path with the system's ANSI code page, so a folder or
user name that code page lacks becomes "?" on the way. The program calls the "W" forms only
and converts its code page 936 texts itself, naming 936. Two kinds of call are caught:
  - an explicit NameA(...) where the system headers declare both NameA and NameW;
  - a generic Name(...) that the headers map to NameA or NameW (__MINGW_NAME_AW): the build
    does not define UNICODE, so it is the "A" form.
Qualified names (tk::MessageBox), members (form.SendMessage) and declarations are ours, not
calls of the system. The few "A" calls that are right are listed in ALLOWED with the reason.
Usage: check_wide_calls.py SYSTEM_INCLUDE_DIR [SOURCE_ROOT]
"""
import os
import re
import sys

# The folders of the shipped binaries. Tests and benchmarks drive ANSI windows and measure the
# system's ANSI profile functions on purpose.
PRODUCT = ["app", "toolkit", "protocol", "engine", "trimmer", "updater"]
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cpp")

# (file, function) -> why the "A" form is the right one there.
ALLOWED = {
    ("app/delivery/post_sink.cpp", "PostMessageA"):
        "a chat window that is not Unicode reads WM_CHAR as bytes of its own code page; the A "
        "form hands it those bytes unconverted",
}

IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
CALL = re.compile(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(")
GENERIC = re.compile(r"#\s*define\s+([A-Za-z_][A-Za-z0-9_]*)\s+__MINGW_NAME_U?AW\(\s*\1\s*\)")
# Words after which a name followed by "(" is still a call, not a declaration.
CALL_CONTEXT_WORDS = {"return", "else", "case", "throw", "do", "co_return", "co_await", "not", "and", "or"}


def system_names(include_dir):
    """(names that exist in both an A and a W form, generic names mapped to A or W)."""
    identifiers = set()
    generic = set()
    for directory, _, files in os.walk(include_dir):
        for file_name in files:
            if not file_name.endswith(".h"):
                continue
            with open(os.path.join(directory, file_name), encoding="latin-1") as header:
                text = header.read()
            identifiers.update(IDENTIFIER.findall(text))
            generic.update(GENERIC.findall(text))
    paired = {name[:-1] for name in identifiers if name.endswith("A") and name[:-1] + "W" in identifiers}
    return paired, generic


def strip_comments_and_strings(text):
    """The text with comments, string and character literals blanked (lines kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * 0 + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def previous_token(text, at):
    """The token before position `at` (skipping blanks): an identifier, or one punctuation mark
    ("::" and "->" as one)."""
    j = at - 1
    while j >= 0 and text[j] in " \t\r\n":
        j -= 1
    if j < 0:
        return ""
    if text[j].isalnum() or text[j] == "_":
        k = j
        while k >= 0 and (text[k].isalnum() or text[k] == "_"):
            k -= 1
        return text[k + 1 : j + 1]
    if j >= 1 and text[j - 1 : j + 1] in ("::", "->"):
        # "::Name" alone is the global (system) name; "tk::Name" is ours.
        if text[j - 1 : j + 1] == "::":
            k = j - 2
            while k >= 0 and text[k] in " \t":
                k -= 1
            if k < 0 or not (text[k].isalnum() or text[k] in "_>"):
                return "global::"
        return text[j - 1 : j + 1]
    return text[j]


def calls_in(text, paired, generic):
    """(line, function as the system names it) for every "A" call in the source text."""
    code = strip_comments_and_strings(text)
    found = []
    for match in CALL.finditer(code):
        name = match.group(1)
        before = previous_token(code, match.start(1))
        if before in ("::", ".", "->"):
            continue  # a member or a name of one of our namespaces
        if IDENTIFIER.fullmatch(before or "-") and before not in CALL_CONTEXT_WORDS:
            continue  # a declaration or definition: "void Name(", "HWND Name("
        if before in ("*", "&") and code[: match.start(1)].rstrip()[-2:-1].isalnum():
            continue  # "char* Name(" and the like
        line = code.count("\n", 0, match.start(1)) + 1
        if name.endswith("A") and name[:-1] in paired:
            found.append((line, name))
        elif name in generic:
            found.append((line, name + "A"))
    return found


def check(root, paired, generic, allowed=ALLOWED):
    faults = []
    for top in PRODUCT:
        for directory, _, files in os.walk(os.path.join(root, top)):
            for file_name in sorted(files):
                if not file_name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(directory, file_name), root).replace(os.sep, "/")
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
                    text = source.read()
                for line, function in calls_in(text, paired, generic):
                    if (path, function) not in allowed:
                        faults.append(f"{path}:{line}: {function} converts with the system's ANSI code page; "
                                      f"call the W form (or name why the A form is right in {os.path.basename(__file__)})")
    return faults


def self_check():
    """On a small tree: catches an explicit A call, a generic name and a global ::Name, passes W
    calls, our own qualified and member names, declarations, comments, texts and the allow-list."""
    import tempfile
    with tempfile.TemporaryDirectory() as root:
        def put(path, text):
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        put("include/fileapi.h", "HANDLE WINAPI CreateFileA(LPCSTR);\nHANDLE WINAPI CreateFileW(LPCWSTR);\n"
                                 "#define CreateFile __MINGW_NAME_AW(CreateFile)\n")
        put("include/winuser.h", "BOOL PostMessageA(HWND);\nBOOL PostMessageW(HWND);\n"
                                 "int MessageBoxA(HWND);\nint MessageBoxW(HWND);\n"
                                 "#define MessageBox __MINGW_NAME_AW(MessageBox)\nvoid ByeA(void);\n")
        put("app/thesaurus/model.cpp",
            "void f() {\n"
            "  GetThing(); CreateFileW(L\"x\");\n"
            "  CreateFileA(path.c_str());\n"  # line 3: explicit A
            "  // CreateFileA(in a comment)\n"
            "  const char* t = \"CreateFileA(in a text)\";\n"
            "  if (x) return CreateFile(name);\n"  # line 6: generic
            "  tk::MessageBox(text); form.MessageBox(text); ByeA();\n"
            "  ::MessageBox(nullptr);\n"  # line 8: global generic
            "}\n"
            "int MessageBox(const std::string& text);\n")
        put("app/delivery/post_sink.cpp", "bool P() { return PostMessageA(w); }\n")
        put("tests/driver/driver.cpp", "void g() { CreateFileA(p); }\n")
        paired, generic = system_names(os.path.join(root, "include"))
        found = sorted(fault.split(":")[0] + ":" + fault.split(":")[1] for fault in check(root, paired, generic))
    return found == ["app/thesaurus/model.cpp:3", "app/thesaurus/model.cpp:6", "app/thesaurus/model.cpp:8"]


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    include_dir = sys.argv[1]
    root = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..")
    if not self_check():
        print("the wide-call check no longer catches the calls it is meant to catch")
        return 2
    paired, generic = system_names(include_dir)
    if len(paired) < 100 or len(generic) < 100:
        print(f"{include_dir} does not look like the system headers ({len(paired)} A/W pairs)")
        return 2
    faults = check(os.path.abspath(root), paired, generic)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} call(s) of an A system function; paths and texts go through the W forms")
        return 1
    print("wide calls: no A system function outside the allow-list")
    return 0


if __name__ == "__main__":
    sys.exit(main())
