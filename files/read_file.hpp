// Reading the whole of a file the user named: a table's text to import, the
// keys of a session to bring back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// How reading a whole file ended.
enum class ReadEnd { done, failed, too_long };

// What read_whole_file takes: anything that gives bytes, or regular files
// alone (a FIFO with no writer would wait forever, a device never end):
// anything else is failed with "not a regular file", opened without waiting.
enum class Takes { anything, regular_files };

// Reads all that `path` gives (a regular file, a FIFO, a device; a directory
// is refused with EISDIR's reason; only what `takes` allows) into `bytes`,
// replacing what it held.
// More than `limit` bytes is too_long, the caller saying what that means;
// failed sets `reason`.
ReadEnd read_whole_file(const std::string& path, std::size_t limit, std::string& bytes,
                        std::string& reason, Takes takes = Takes::anything);
ReadEnd read_whole_file(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes,
                        std::string& reason, Takes takes = Takes::anything);

// The same, each piece handed to `take` as it is read, none kept: for a
// reader that keeps only what it needs of a large file.
ReadEnd read_file_in_pieces(const std::string& path, std::size_t limit,
                            const std::function<void(std::string_view)>& take, std::string& reason,
                            Takes takes = Takes::anything);

}  // namespace files
