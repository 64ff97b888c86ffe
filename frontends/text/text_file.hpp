// The table's text form in files: --import reads one, --export writes one
// (frontends/wrappers/with_text_files.hpp puts them around the front end).
#pragma once

#include "frontends/text/text_rows.hpp"

#include <cstddef>
#include <string>

namespace frontends {

// More than a table's text could ever be: a text this large is no table.
// The most read from a file, and from the window's clipboard.
inline constexpr std::size_t largest_text_bytes = 64u << 20;

// Reads `path` (a regular file, a FIFO, a device) to its end into `text`, a
// piece at a time, keeping only the rows that can be typed (text_rows.hpp):
// memory stays small whatever the file's size. On failure returns false
// with `reason` set.
// `given`: the encoding the user named, instead of the one recognised.
bool read_text_file(const std::string& path, ReadText& text, std::string& reason,
                    std::optional<Encoding> given = std::nullopt);

// Writes `text` to `path` as screenshots are written: a regular file (or a
// new one) replaced whole by a new file renamed over it, anything else the
// user named (a device, a FIFO) written directly. On failure returns false
// with `reason` set, and what stood at `path` is as it was.
bool write_text_file(const std::string& path, const std::string& text, std::string& reason);

}  // namespace frontends
