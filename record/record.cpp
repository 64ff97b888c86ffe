#include "record/record.hpp"

#include <cstring>

ONE list[table_size];
std::int16_t number;
char str[str_size];

void reset_record_table()
{
    std::memset(list, 0, sizeof list);
    number = 0;
    std::memset(str, 0, sizeof str);
}
