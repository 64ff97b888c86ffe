#include "editing/editing.hpp"

#include "record/record.hpp"
#include "screen/screen.hpp"

#include <cstring>

namespace {

// Ascending order of one field, compared as unsigned bytes. An exchange sort
// that starts again from the top after every exchange: only a strictly greater
// field moves, so equal fields keep their order.
template <std::size_t size>
void exchange_sort(char (ONE::*field)[size])
{
    ONE buff;
    int i = 1;
    while (i < number) {
        if (std::strcmp(list[i - 1].*field, list[i].*field) > 0) {
            buff = list[i - 1];
            list[i - 1] = list[i];
            list[i] = buff;
            i = 1;
        } else {
            ++i;
        }
    }
    drawlist();
}

}  // namespace

void sortings() { exchange_sort(&ONE::name); }
void sortings1() { exchange_sort(&ONE::godn); }
void sortings2() { exchange_sort(&ONE::garant); }
