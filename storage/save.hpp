// S: writes the table to "data.dat" in the current directory.
#pragma once

void savelist();
