// The table's text form in files: --import reads one, --export writes one
// (frontends/wrappers/with_text_files.hpp puts them around the front end).
#pragma once

#include <string>

namespace frontends {

// Reads the whole of `path` (a regular file, a FIFO, a device) into `text`.
// On failure returns false with `reason` set.
bool read_text_file(const std::string& path, std::string& text, std::string& reason);

// Writes `text` to `path` as screenshots are written: a regular file (or a
// new one) replaced whole by a new file renamed over it, anything else the
// user named (a device, a FIFO) written directly. On failure returns false
// with `reason` set, and what stood at `path` is as it was.
bool write_text_file(const std::string& path, const std::string& text, std::string& reason);

}  // namespace frontends
