#include "frontends/text/heading.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace frontends {
namespace {

// In lower case. The program's own (Num ... Temperature), the words
// spreadsheets of shops use for the same columns, in English and Russian.
constexpr std::array<std::string_view, 37> heading_words = {
    "num", "no", "nr", "#", "№", "номер", "n",
    "name", "product", "наименование", "название", "товар", "продукт",
    "godn", "shelf life", "срок", "срок годности", "годен до", "годность", "срок хранения",
    "garant", "warranty", "гарантия", "гарантийный срок",
    "proiz", "producer", "manufacturer", "производитель", "изготовитель", "поставщик",
    "temperature", "temp", "t", "температура", "темп", "t°", "температура хранения",
};

// `text` with ASCII and Russian capitals made small (UTF-8 in, UTF-8 out);
// other characters as they are.
std::string lower_case(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 'A' && byte <= 'Z') {
            out += static_cast<char>(byte + ('a' - 'A'));
        } else if (i + 1 < text.size() && (byte == 0xD0 || byte == 0xD1)) {
            // Two-byte Cyrillic: U+0400-U+047F.
            const auto next = static_cast<unsigned char>(text[i + 1]);
            char32_t c = ((byte & 0x1F) << 6) | (next & 0x3F);
            if (c >= 0x0410 && c <= 0x042F)
                c += 0x20;
            else if (c >= 0x0400 && c <= 0x040F)
                c += 0x50;
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
            ++i;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::string_view trimmed(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

bool is_heading_word(std::string_view cell)
{
    std::string word = lower_case(trimmed(cell));
    if (!word.empty() && word.back() == '.')
        word.pop_back();
    word = std::string(trimmed(word));
    // ё as е, as people type either.
    for (std::size_t at; (at = word.find("ё")) != std::string::npos;)
        word.replace(at, std::string_view("ё").size(), "е");
    return std::find(heading_words.begin(), heading_words.end(), word) != heading_words.end();
}

bool is_heading(std::span<const std::string> cells)
{
    const auto words = std::count_if(cells.begin(), cells.end(),
                                     [](const std::string& cell) { return is_heading_word(cell); });
    return static_cast<std::size_t>(words) >= heading_words_needed;
}

}  // namespace frontends
