#include "frontends/text/text_rows.hpp"

#include "frontends/text/heading.hpp"
#include "frontends/text/text_form.hpp"
#include "frontends/text/unicode_text.hpp"

namespace frontends {
namespace {

// NFC joins at most this many marks into one character (ᾂ is α and three).
constexpr std::size_t most_marks_joined = 3;

bool could_separate(char32_t c) { return c == '\t' || c == ';' || c == ','; }

bool ascii_equal_any_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The heading the text form itself writes: skipped without a word, so that
// a table copied or exported comes back as it went.
bool is_own_heading(const TextRow& row)
{
    for (std::size_t i = 0; i < heading_fields.size(); ++i)
        if (!ascii_equal_any_case(row[i], heading_fields[i]))
            return false;
    return true;
}

// Whether the text's first row is another heading: its fields as they will
// be typed (NFC) hold enough heading words.
bool is_heading_row(const TextRow& row)
{
    std::array<std::string, 6> cells;
    for (std::size_t i = 0; i < row.size(); ++i)
        cells[i] = nfc(row[i]);
    return is_heading(cells);
}

}  // namespace

void FieldText::add(char32_t c, bool begins)
{
    if (!full_ && begins) {
        full_ = starters_ == line_capacity;
        ++starters_;
        marks_ = 0;
    } else {
        ++marks_;
    }
    if (full_ || marks_ > line_capacity + most_marks_joined) {
        ++dropped_;
        return;
    }
    append_utf8(c, text_);
}

void FieldText::clear()
{
    text_.clear();
    starters_ = marks_ = dropped_ = 0;
    full_ = false;
}

// Mirrors the reading below: a quote opens a quoted field only at the start
// of a field, which may follow any of the separators.
char32_t TextReader::SeparatorScan::take(char32_t c)
{
    if (!started) {
        if (c == '\n')
            return 0;
        started = true;
    }
    if (in_quotes) {
        if (!quote_seen) {
            quote_seen = c == '"';
            return 0;
        }
        quote_seen = false;
        if (c == '"')
            return 0;  // "" is a quote inside
        in_quotes = false;
        field_start = false;
    }
    if (c == '"' && field_start) {
        in_quotes = true;
        return 0;
    }
    if (c == '\n')
        return decided();
    if (c == '\t')
        return '\t';
    semicolon = semicolon || c == ';';
    comma = comma || c == ',';
    field_start = could_separate(c);
    return 0;
}

TextReader::TextReader(std::size_t rows_kept, std::optional<Encoding> given)
    : decoder_(characters_, given), rows_kept_(rows_kept)
{
}

void TextReader::read(std::string_view bytes) { decoder_.decode(bytes); }

ReadText TextReader::finish()
{
    decoder_.finish();
    if (separator_ == 0) {
        separator_ = scan_.decided();
        parse_held(before_separator_);
    }
    if (state_ != State::record_start) {
        end_field();
        end_record();
        state_ = State::record_start;
    }
    read_.first_line = first_line_.text();
    read_.first_line_dropped = first_line_.dropped();
    read_.encoding = decoder_.encoding();
    read_.encoding_recognised = decoder_.recognised();
    return std::move(read_);
}

// Each character as it comes from the decoder: cleaned, then to the first
// line and to the rows.
void TextReader::character(char32_t c)
{
    if (!cleaner_.keep(c))
        return;
    // Asked only while something is kept (once the rows are full, no later
    // row is kept again).
    if (!first_line_done_ || keeping_)
        begins_ = begins(c);
    if (!first_line_done_) {
        if (c == '\n')
            first_line_done_ = true;
        else
            first_line_.add(c == '\t' ? U' ' : c, begins_);
    }
    if (separator_ != 0)
        parse(c);
    else
        choose_separator(c);
}

void TextReader::choose_separator(char32_t c)
{
    before_separator_.push_back(c);
    separator_ = scan_.take(c);
    if (separator_ == 0 && before_separator_.size() < separator_lookahead)
        return;
    if (separator_ == 0)
        separator_ = scan_.decided();
    parse_held(before_separator_);
}

// A storm of marks repeats a few: the last two answers are kept.
bool TextReader::begins(char32_t c)
{
    if (c < 0x300)
        return true;
    if (c == asked_[0].c)
        return asked_[0].begins;
    if (c == asked_[1].c)
        return asked_[1].begins;
    asked_[1] = asked_[0];
    asked_[0] = {c, begins_a_character(c)};
    return asked_[0].begins;
}

// The characters held while the separator was chosen, read now.
void TextReader::parse_held(const std::u32string& held)
{
    for (const char32_t c : held) {
        begins_ = begins(c);
        parse(c);
    }
    std::u32string().swap(before_separator_);
}

void TextReader::parse(char32_t c)
{
    switch (state_) {
    case State::record_start:
        if (c == '\n')
            return;  // an empty line
        fields_ = 0;
        extra_text_ = false;
        keeping_ = first_record_ || read_.rows.size() < rows_kept_;
        [[fallthrough]];
    case State::field_start:
        if (c == '"') {
            state_ = State::quoted;
            return;
        }
        state_ = State::unquoted;
        parse_unquoted(c);
        return;
    case State::unquoted:
        parse_unquoted(c);
        return;
    case State::quoted:
        if (c == '"')
            state_ = State::quote_in_quoted;
        else
            add(c == '\n' || c == '\t' ? U' ' : c);
        return;
    case State::quote_in_quoted:
        if (c == '"') {
            add('"');
            state_ = State::quoted;
            return;
        }
        state_ = State::unquoted;  // what follows the closing quote is kept
        parse_unquoted(c);
        return;
    }
}

void TextReader::parse_unquoted(char32_t c)
{
    if (c == separator_) {
        end_field();
        state_ = State::field_start;
    } else if (c == '\n') {
        end_field();
        end_record();
        state_ = State::record_start;
    } else {
        add(c == '\t' ? U' ' : c);
    }
}

void TextReader::add(char32_t c)
{
    if (!keeping_)
        return;
    // What stands for a TAB, a line end or a quote begins a character.
    if (fields_ < row_.size())
        field_.add(c, begins_ || c == ' ' || c == '"');
    else
        extra_text_ = true;
}

// The one place a row's field is made.
void TextReader::end_field()
{
    if (keeping_ && fields_ < row_.size()) {
        row_[fields_] = field_.text();
        field_.clear();
    }
    ++fields_;
}

void TextReader::end_record()
{
    for (std::size_t i = fields_; i < row_.size(); ++i)
        row_[i].clear();
    const bool own_heading = first_record_ && fields_ >= row_.size() && !extra_text_ && is_own_heading(row_);
    const bool heading = first_record_ && !own_heading && is_heading_row(row_);
    const bool first = first_record_;
    first_record_ = false;
    if (own_heading)
        return;
    if (heading) {
        read_.heading_skipped = true;
        return;
    }
    if (keeping_ && (!first || read_.rows.size() < rows_kept_))
        read_.rows.push_back(row_);
    else
        ++read_.rows_not_kept;
}

ReadText read_text(std::string_view bytes, std::size_t rows_kept, std::optional<Encoding> given)
{
    TextReader reader(rows_kept, given);
    reader.read(bytes);
    return reader.finish();
}

}  // namespace frontends
