// The one queue between a front end and the program: keys typed faster than
// the program reads them, in typing order, with the front end's own actions
// between them (a screenshot shows the screen after the keys typed before it).
//
// What a key gives is decided when the program reads it, not when it was
// typed: a key of a non-Latin layout (т on a Russian keyboard) is a command
// letter while no prompt waits, and its layout's text inside a prompt. So
// keys typed ahead of a prompt go where they belong.
//
// A pasted text is decided when the program reaches it too: into a waiting
// prompt its first line, else its rows as entries (see paste.hpp). Its codes
// come from a queue of their own, ahead of the keys typed after it, and once
// they are all read, pop gives a message that says what the paste did.
//
// A ring that grows when full: the window keeps to room() and leaves further
// events in the window system's queue; the page, which has no other queue,
// may push past it. Nothing is allocated per key (a paste holds the rows
// read from its text, which it reads as it is pushed, and the codes it
// types).
#pragma once

#include "frontends/text/paste.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace frontends {

// The command letters of the program, lower case: a key of another layout
// on one of these keys gives the letter while no prompt waits.
inline constexpr std::string_view command_letters = "ndqyfsx";

class KeyQueue {
public:
    static constexpr std::size_t soft_capacity = 1024;

    // What a front end gets back from pop.
    struct Next {
        // message: a paste's codes were all read; its text is message().
        enum class Kind : std::uint8_t { key, action, message };
        Kind kind;
        std::uint8_t value;  // the key code, or the action pushed
    };

    static_assert((soft_capacity & (soft_capacity - 1)) == 0, "the ring's size is a power of two");

    KeyQueue();

    // Whether pop has nothing to give (a paste's codes and message count).
    bool empty() const { return count_ == 0 && pasted_at_ == paste_.codes.size() && paste_told_; }
    std::size_t size() const { return count_; }
    std::size_t room() const { return count_ < soft_capacity ? soft_capacity - count_ : 0; }

    // A key's code. `place_letter`: for a key whose text is not ASCII, the
    // lower-case Latin letter of its physical key on a US keyboard ('n' for
    // т), else 0. `stand_in`: the code stands for a character code page 866
    // lacks (its base letter or "?", see text_to_cp866), which is typed into
    // a prompt only: while no prompt waits it gives nothing, as a key the
    // program has no command for (a Czech š is not S, which would save).
    void push_key(std::uint8_t code, char place_letter = 0, bool stand_in = false);
    // One of the front end's own actions (its numbers are its own).
    void push_action(std::uint8_t action);
    // A text pasted or dropped, as it came (its bytes, not yet read), or
    // as read already (an imported file, read as it was opened).
    void push_paste(std::string_view bytes);
    void push_paste(ReadText text);

    // The next entry as the program is to read it now; nothing when empty.
    std::optional<Next> pop();

    // Whether a prompt waits for a line (the program said so).
    void prompt_shown(bool waiting) { prompt_waiting_ = waiting; }
    bool prompt_waiting() const { return prompt_waiting_; }
    // The table's rows, as the program showed them: how many entries it
    // holds, and what a paste's entries kept of their fields.
    void table_shown(std::span<const gfx::RowText> rows);
    // How many characters the prompt's line holds (the program showed it).
    void typed_shown(std::size_t characters) { typed_ = characters; }

    // The text of the latest message pop gave, until the next pop.
    std::string_view message() const { return message_; }
    // What the latest paste taken did (its message in parts).
    const PasteOutcome& last_paste() const { return paste_; }

private:
    enum class EntryKind : std::uint8_t { key, action, paste };
    struct Entry {
        EntryKind kind;
        std::uint8_t value;
        char place_letter;
        bool stand_in;
    };
    void push(Entry entry);
    void take_paste();

    std::vector<Entry> ring_;  // its size a power of two
    std::size_t first_ = 0, count_ = 0;
    bool prompt_waiting_ = false;
    std::size_t entries_ = 0, typed_ = 0;
    // The texts of the ring's paste entries, in order: a few at most (a
    // vector: std::deque would cost the page 2 KB).
    std::vector<ReadText> pastes_;
    PasteOutcome paste_;              // the latest paste taken, its codes being read
    std::size_t paste_first_row_ = 0; // the table's row of its first entry
    std::size_t pasted_at_ = 0;
    bool paste_told_ = true;          // its message was given
    std::string message_;
};

}  // namespace frontends
