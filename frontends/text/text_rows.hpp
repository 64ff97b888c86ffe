// The rows of a pasted or imported text: TSV, or CSV with ';' or ',' as its
// first line uses, both with RFC 4180 quotes. Our own small reader, shared by
// the window and the page.
//
// Read in one pass, in pieces of any size, with memory bounded by what can
// be typed: the text's characters come from its decoder (text_decoder.hpp),
// each row's fields are made in one place, and only the rows the table can
// take are kept, the rest counted.
#pragma once

#include "frontends/text/text_decoder.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frontends {

// The entries the program's table holds at most.
inline constexpr std::size_t table_capacity = 35;
// The characters a line of the program's entry takes.
inline constexpr std::size_t line_capacity = 30;

using TextRow = std::array<std::string, 6>;

// What reading a text found, as far as it can be typed.
struct ReadText {
    // The first rows, at most as many as the table holds; each field as far
    // as it can matter (FieldText).
    std::vector<TextRow> rows;
    std::size_t rows_not_kept = 0;  // the rows after those, counted only
    // What a waiting prompt gets: the first line, TABs as spaces, as far as
    // it can matter, and how many of its characters were not kept.
    std::string first_line;
    std::size_t first_line_dropped = 0;
    // The encoding it was read in, and whether that was recognised by its
    // bytes (not given, nor said by a byte-order mark, nor plain UTF-8).
    Encoding encoding = Encoding::utf8;
    bool encoding_recognised = false;
    bool heading_skipped = false;  // its first line was a heading
};

// A field's characters as far as they can matter once normalised: its first
// line_capacity characters that NFC never joins to the one before, each with
// at most line_capacity + 3 characters after it that it may join (marks:
// NFC joins no more than 3 marks into one character, so whatever fits a line
// after NFC is kept whole). Anything further is counted, not kept: a storm of
// a million marks costs no more than a line of them.
class FieldText {
public:
    // `begins`: begins_a_character(c).
    void add(char32_t c, bool begins);
    void clear();
    const std::string& text() const { return text_; }
    std::size_t dropped() const { return dropped_; }

private:
    std::string text_;  // UTF-8
    std::size_t starters_ = 0, marks_ = 0, dropped_ = 0;
    bool full_ = false;  // a starter was dropped: so is all that follows
};

// Fields split at TABs when the first line holds a TAB outside quotes; else
// at ';' when it holds one outside quotes, else at ','. A field that starts
// with '"' is quoted: "" in it is one '"', a separator or a line end in it
// is kept (the line end, and any TAB, as a space) and what follows the
// closing quote up to the separator is kept as it stands. A first row that
// is a heading (heading.hpp) is skipped; missing fields are empty, extra
// fields are dropped, and so are empty lines. The text is cleaned first
// (TextCleaner). The separator is chosen once the first line has ended, or
// at the latest after its first separator_lookahead characters.
class TextReader {
public:
    static constexpr std::size_t separator_lookahead = 1 << 18;

    // `rows_kept`: how many rows to keep; `given`: the encoding the user
    // named, instead of the one recognised.
    explicit TextReader(std::size_t rows_kept = table_capacity,
                        std::optional<Encoding> given = std::nullopt);
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // The next bytes of the text.
    void read(std::string_view bytes);
    // The text's end: what was read.
    ReadText finish();

private:
    // What the decoder hands its characters to.
    struct Characters final : TextDecoder::Sink {
        explicit Characters(TextReader& r) : reader(r) {}
        void character(char32_t c) override { reader.character(c); }
        TextReader& reader;
    };

    void character(char32_t c);
    void choose_separator(char32_t c);
    void parse(char32_t c);
    void parse_unquoted(char32_t c);
    void parse_held(const std::u32string& held);
    bool begins(char32_t c);
    void add(char32_t c);
    void end_field();
    void end_record();

    // The separator as the first line shows it, a character at a time.
    struct SeparatorScan {
        bool started = false, in_quotes = false, quote_seen = false, field_start = true;
        bool semicolon = false, comma = false;
        char32_t take(char32_t c);  // the separator once known, else 0
        char32_t decided() const { return semicolon || !comma ? U';' : U','; }
    };
    enum class State : std::uint8_t { record_start, field_start, unquoted, quoted, quote_in_quoted };

    Characters characters_{*this};
    TextDecoder decoder_;
    TextCleaner cleaner_;
    std::size_t rows_kept_;
    ReadText read_;
    FieldText first_line_;
    bool first_line_done_ = false;
    SeparatorScan scan_;
    std::u32string before_separator_;  // the characters read while it is chosen
    char32_t separator_ = 0;
    State state_ = State::record_start;
    bool first_record_ = true;
    bool keeping_ = true;  // the record's fields are kept
    TextRow row_;
    FieldText field_;
    bool begins_ = true;            // begins_a_character of the one being read
    struct Asked {
        char32_t c;
        bool begins;
    };
    Asked asked_[2] = {{0, true}, {0, true}};
    std::size_t fields_ = 0;        // of the record so far
    bool extra_text_ = false;       // a field past the sixth holds text
};

// The whole of `bytes` read at once.
ReadText read_text(std::string_view bytes, std::size_t rows_kept = table_capacity,
                   std::optional<Encoding> given = std::nullopt);

}  // namespace frontends
