#!/usr/bin/env python3
"""Puts the web page together as one file, index.html, that needs nothing else.

    assemble_page.py SOURCE_DIR PROGRAM.js PROGRAM.wasm ICON.svg|"" OUTPUT.html

Into SOURCE_DIR/index.html go the page's style (page.css) and script (page.js),
the program's script, its WebAssembly and the icon (an SVG, as a data: URI).
The WebAssembly goes in as a string of one character a byte, which page.js
turns back into bytes: served gzipped that is a quarter smaller than base64.
"""
import re
import sys
from pathlib import Path


def fail(message):
    sys.exit(f"assemble_page.py: {message}")


def read_text(path):
    try:
        return Path(path).read_text(encoding="utf-8")
    except OSError as error:
        fail(f"the web page needs {path}: {error.strerror}")


def lean(script_or_style, comment):
    """The page's own comments and indentation are for its readers, not for
    the download: whole comment lines (or CSS comments) go, comments after
    code, and the spaces that start a line. page.js has no string running
    over a line, and none holding two spaces and "// "."""
    text = re.sub(comment, "", script_or_style, flags=re.S)
    text = re.sub(r"\n[ \t]+", "\n", text)
    return re.sub(r"\n\n+", "\n", text)


def inline_script(name, text):
    # An inline script ends at the first "</script", wherever it stands.
    if "</script" in text.lower():
        fail(f"{name} holds \"</script\", which would end it inside the page")
    return text


# Bytes that cannot stand as themselves inside a JavaScript string in an
# HTML script: the quote, the backslash, line breaks (HTML also turns CR into
# LF), NUL (HTML replaces it) and "<" (which could start "</script").
ESCAPES = {0x22: '\\"', 0x5C: "\\\\", 0x0A: "\\n", 0x0D: "\\r", 0x3C: "\\x3c"}


def byte_string(data):
    parts = []
    for at, byte in enumerate(data):
        if byte == 0:
            # "\0" before a digit would read as an octal escape.
            following = data[at + 1] if at + 1 < len(data) else 0
            parts.append("\\x00" if 0x30 <= following <= 0x39 else "\\0")
        else:
            parts.append(ESCAPES.get(byte) or chr(byte))
    return '"' + "".join(parts) + '"'


def icon_uri(path):
    if not path:
        return "data:,"
    if not path.endswith(".svg"):
        fail(f"the web page's icon must be an SVG file: {path}")
    svg = read_text(path)
    # Its comments and the XML declaration are of no use to the browser.
    svg = re.sub(r"<!--.*?-->", "", svg, flags=re.S)
    svg = re.sub(r"<\?xml[^>]*\?>", "", svg)
    svg = re.sub(r"[\r\n]+[ \t]*", " ", svg).strip()
    for character, code in (("%", "%25"), ("#", "%23"), ('"', "%22"), ("<", "%3C"), (">", "%3E")):
        svg = svg.replace(character, code)
    return "data:image/svg+xml," + svg


def main():
    if len(sys.argv) != 6:
        fail("usage: assemble_page.py SOURCE_DIR PROGRAM.js PROGRAM.wasm ICON.svg|\"\" OUTPUT.html")
    source, program, wasm, icon, output = sys.argv[1:]
    try:
        wasm_bytes = Path(wasm).read_bytes()
    except OSError as error:
        fail(f"the web page needs {wasm}: {error.strerror}")
    parts = {
        "@page_style@": lean(read_text(f"{source}/page.css"), r"/\*.*?\*/"),
        "@page_script@": inline_script("page.js", lean(read_text(f"{source}/page.js"),
                                                       r"\n[ \t]*//[^\n]*|  +// [^\n]*")),
        "@program_script@": inline_script("the program's script", read_text(program)),
        "@program_wasm@": byte_string(wasm_bytes),
        "@page_icon@": icon_uri(icon),
    }
    page = read_text(f"{source}/index.html")
    # One pass, so that nothing put in is read again for placeholders.
    page = re.sub("|".join(map(re.escape, parts)), lambda found: parts[found.group(0)], page)
    Path(output).write_text(page, encoding="utf-8")


main()
