// The line the user is typing after a prompt, as text for the page's text
// field, where screen readers read it (the screen itself is only pixels).
// The front end sees the keys the program reads, not the program's buffer:
// it follows them by the entry line's rules. Enter or the thirtieth
// character ends the line, Backspace takes the last character back, control
// codes and extended keys (0 and a scan code) add nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace frontends {

class TypedLine {
public:
    static constexpr std::size_t longest = 30;

    TypedLine() { text_.reserve(longest); }

    // A prompt appeared (`shown`) or went away: the line starts empty.
    void start(bool shown)
    {
        open_ = shown;
        scan_next_ = false;
        text_.clear();
    }

    // The program read `code`; true when the text changed.
    bool read(std::uint8_t code)
    {
        if (scan_next_) {
            scan_next_ = false;
            return false;
        }
        if (code == 0) {
            scan_next_ = true;
            return false;
        }
        if (!open_)
            return false;
        if (code == enter) {
            open_ = false;
            return false;
        }
        if (code == backspace) {
            if (text_.empty())
                return false;
            text_.pop_back();
            return true;
        }
        if (code < 32 || code == 127)
            return false;
        text_.push_back(static_cast<char>(code));
        if (text_.size() == longest)
            open_ = false;
        return true;
    }

    // Code page 866 bytes.
    const std::string& text() const { return text_; }

private:
    static constexpr std::uint8_t enter = 13, backspace = 8;
    bool open_ = false;
    bool scan_next_ = false;
    std::string text_;
};

}  // namespace frontends
