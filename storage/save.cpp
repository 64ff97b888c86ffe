#include "storage/save.hpp"

void savelist() {}
