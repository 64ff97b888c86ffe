#!/usr/bin/env python3
"""Puts the web page together as one file, index.html, that needs nothing else.

    assemble_page.py SOURCE_DIR PROGRAM.js PROGRAM.wasm ICON.svg|"" OUTPUT.html

Into SOURCE_DIR/index.html go the page's style (page.css) and script (page.js),
the program's script, its WebAssembly and the icon (an SVG, as a data: URI),
the notices of what is compiled into it (licences.txt: in a comment at the
top and as the text its "Licences" link shows), and a
Content-Security-Policy that lets run only that script and style.
The WebAssembly goes in as a string of one character a byte (see
byte_string), which page.js turns back into bytes: served gzipped that is a
quarter smaller than base64.
"""
import base64
import hashlib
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


def licences_comment(text):
    # A comment ends at the first "--" (and HTML allows none inside one).
    if "--" in text:
        fail("licences.txt holds \"--\", which an HTML comment cannot")
    return text


def licences_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def inline_script(name, text):
    # An inline script ends at the first "</script", wherever it stands.
    if "</script" in text.lower():
        fail(f"{name} holds \"</script\", which would end it inside the page")
    return text


# Bytes that cannot stand as themselves inside a JavaScript string in an
# HTML script: the quote, the backslash, line breaks (HTML also turns CR into
# LF), NUL (HTML replaces it), "<" (which could start "</script") and every
# other control character (C0, DEL and C1 are no text an HTML document may
# hold). Each goes as the character 0x100 above it, which page.js reads back
# by its low byte: two bytes of UTF-8, where an escape would take four.
SHIFTED = {0x22, 0x5C, 0x3C} | set(range(0x00, 0x20)) | set(range(0x7F, 0xA0))


def byte_string(data):
    return '"' + "".join(chr(0x100 + byte if byte in SHIFTED else byte) for byte in data) + '"'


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
    for character, code in (("%", "%25"), ("#", "%23"), ('"', "%22"), ("<", "%3C"), (">", "%3E"),
                            (" ", "%20")):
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
        "@page_licences_comment@": licences_comment(read_text(f"{source}/licences.txt")),
        "@page_licences@": licences_text(read_text(f"{source}/licences.txt")),
    }
    page = read_text(f"{source}/index.html")
    # One pass, so that nothing put in is read again for placeholders.
    page = re.sub("|".join(map(re.escape, parts)), lambda found: parts[found.group(0)], page)
    page = page.replace("@page_csp@", content_security_policy(page))
    Path(output).write_text(page, encoding="utf-8")


def sources(page, element):
    """The "sha256-..." source of each inline <element> of the page, as the
    browser hashes it: its text between the tags, as UTF-8."""
    found = re.findall(rf"<{element}>(.*?)</{element}>", page, flags=re.S)
    if not found:
        fail(f"the page has no inline <{element}>")
    return " ".join("'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest())
                    .decode("ascii") + "'" for text in found)


def content_security_policy(page):
    """Nothing but the page's own script and style, compiling its
    WebAssembly, and data: images (the icon)."""
    return "; ".join([
        "default-src 'none'",
        f"script-src {sources(page, 'script')} 'wasm-unsafe-eval'",
        f"style-src {sources(page, 'style')}",
        "img-src data:",
        "base-uri 'none'",
        "form-action 'none'",
    ])


main()
