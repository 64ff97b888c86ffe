// A long, busy session of keys, the same every time: rounds of filling the
// table, sorting it three ways, saving, and emptying it again. The benchmark
// of whole sessions times it; the allocation test runs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testing_support {

struct SessionKeys {
    std::string keys;
    std::size_t first_round_end = 0;  // keys in the first round
    int rounds = 0;
};

namespace session_detail {

// A small fixed pseudo-random sequence, so that every run types the same.
class Sequence {
public:
    unsigned next(unsigned bound)
    {
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return static_cast<unsigned>(state_ >> 33) % bound;
    }

private:
    std::uint64_t state_ = 0x2545F4914F6CDD1Du;
};

// One field typed: `length` characters (30 fill the line), now and then a
// Backspace and its correction, an extended key, a control code; then Enter.
inline void type_field(std::string& out, Sequence& seq, unsigned length)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
    for (unsigned k = 0; k < length; ++k) {
        const unsigned pick = seq.next(100);
        if (pick < 8)  // a code page 866 letter
            out += static_cast<char>(0x80 + seq.next(0x70));
        else
            out += letters[seq.next(sizeof letters - 1)];
        if (pick == 99 && k + 1 < length) {  // typed wrong, taken back
            out += 'q';
            out += '\b';
        } else if (pick == 98) {  // an arrow key and a stray Tab: no text
            out += '\0';
            out += 'K';
            out += '\t';
        }
    }
    out += '\r';
}

inline void add_entry(std::string& out, Sequence& seq)
{
    out += 'N';
    type_field(out, seq, 1 + seq.next(2));   // num: now and then cut to 1
    type_field(out, seq, seq.next(31));      // name: up to 30, cut to 29
    type_field(out, seq, seq.next(6));       // godn
    type_field(out, seq, seq.next(11));      // garant
    type_field(out, seq, seq.next(11));      // proiz
    type_field(out, seq, seq.next(4));       // temper
}

inline void one_round(std::string& out, Sequence& seq)
{
    constexpr int table_size = 35;
    for (int i = 0; i < table_size; ++i)
        add_entry(out, seq);
    out += "N";       // a full table: only the message
    out += "QYF";     // the three sorts
    out += "S";       // save the full table
    out += '\0';      // Del: 0 and its scan code, no command
    out += 'S';
    out += "\x03";    // Ctrl+C: no command
    out += "D\rDabc\rD35\rD-1\rD65536\r";  // names no entry
    for (int left = table_size; left > 0; --left) {
        out += 'D';
        out += std::to_string(seq.next(static_cast<unsigned>(left)));
        out += '\r';
    }
    out += "D0\r";    // an empty table: D does nothing
    out += "S";       // save the empty table
}

}  // namespace session_detail

// At least `at_least` keys of whole rounds, then X.
inline SessionKeys session_keys(std::size_t at_least)
{
    SessionKeys s;
    session_detail::Sequence seq;
    do {
        session_detail::one_round(s.keys, seq);
        if (++s.rounds == 1)
            s.first_round_end = s.keys.size();
    } while (s.keys.size() < at_least);
    s.keys += 'X';
    return s;
}

}  // namespace testing_support
