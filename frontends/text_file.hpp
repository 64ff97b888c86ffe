// The table's text form in files: --import reads one, --export writes one.
#pragma once

#include "frontends/text_import.hpp"

#include <cstddef>
#include <memory>
#include <string>

namespace frontends {

// More than a table's text could ever be: a text this large is no table.
// The most read from a file, and from the window's clipboard.
inline constexpr std::size_t largest_text_bytes = 64u << 20;

// `inner` with --import's rows typed before its first key (when `import`)
// and the table kept for --export (`kept`, which stays null in builds that
// take no files from the command line, so that the page carries none of it).
std::unique_ptr<gfx::Frontend> with_text_files(std::unique_ptr<gfx::Frontend> inner, bool import,
                                               std::string text, const std::string& name,
                                               const TextImport*& kept);

// Reads the whole of `path` (a regular file, a FIFO, a device) into `text`.
// On failure returns false with `reason` set.
bool read_text_file(const std::string& path, std::string& text, std::string& reason);

// Writes `text` to `path` as screenshots are written: a regular file (or a
// new one) replaced whole by a new file renamed over it, anything else the
// user named (a device, a FIFO) written directly. On failure returns false
// with `reason` set, and what stood at `path` is as it was.
bool write_text_file(const std::string& path, const std::string& text, std::string& reason);

}  // namespace frontends
