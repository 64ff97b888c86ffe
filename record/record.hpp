// The record table: the whole catalogue lives in these three globals.
#pragma once

#include <cstddef>
#include <cstdint>

// One catalogue entry: six NUL-terminated single-byte texts, laid one after
// another with nothing between them.
struct ONE {
    char num[2];
    char name[30];
    char godn[5];
    char garant[10];
    char proiz[10];
    char temper[3];
};

static_assert(sizeof(ONE) == 60, "entry fields must lie back to back");
static_assert(offsetof(ONE, name) == 2 && offsetof(ONE, godn) == 32 &&
                  offsetof(ONE, garant) == 37 && offsetof(ONE, proiz) == 47 &&
                  offsetof(ONE, temper) == 57,
              "entry fields must lie back to back");

constexpr int table_size = 35;  // slots in the table
constexpr int str_size = 40;    // bytes in the entry buffer
constexpr int str_longest = 30; // characters line entry stores at most

extern ONE list[table_size];  // slots 0 .. number - 1 hold the catalogue
extern std::int16_t number;   // slots in use, 0 .. 35
extern char str[str_size];    // the entry buffer filled by line entry

// Back to the state at start: every byte of the table and the buffer zero,
// and the empty table counted as saved.
void reset_record_table();

// The table as the last save wrote it: mark_table_saved keeps a copy of the
// entries in use, table_differs_from_saved compares their texts with it.
void mark_table_saved();
bool table_differs_from_saved();
