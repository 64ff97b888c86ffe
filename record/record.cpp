/*
 * Holds the catalogue's globals and a private second copy of the table; comparing the two, first
 * by count and then text by text, tells whether anything changed since the last save.
 */
#include "record/record.hpp"

#include <cstring>

ONE list[table_size];
std::int16_t number;
char str[str_size];

namespace {
ONE saved_list[table_size];
std::int16_t saved_number;

bool same_texts(const ONE& a, const ONE& b)
{
    // strcmp stops at the NUL, so leftovers of a longer earlier text behind it do not count.
    return std::strcmp(a.num, b.num) == 0 && std::strcmp(a.name, b.name) == 0 &&
           std::strcmp(a.godn, b.godn) == 0 && std::strcmp(a.garant, b.garant) == 0 &&
           std::strcmp(a.proiz, b.proiz) == 0 && std::strcmp(a.temper, b.temper) == 0;
}
}  // namespace

void reset_record_table()
{
    std::memset(list, 0, sizeof list);
    number = 0;
    std::memset(str, 0, sizeof str);
    std::memset(saved_list, 0, sizeof saved_list);
    saved_number = 0;
}

void mark_table_saved()
{
    std::memcpy(saved_list, list, sizeof list);
    saved_number = number;
}

bool table_differs_from_saved()
{
    if (number != saved_number)
        return true;
    for (int i = 0; i < number; ++i)
        if (!same_texts(list[i], saved_list[i]))
            return true;
    return false;
}
