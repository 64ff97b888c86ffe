/*
 * Gives the editing commands empty bodies, so calling them changes nothing.
 */
#include "editing/editing.hpp"
void newone() {}
void udalenie() {}
void sortings() {}
void sortings1() {}
void sortings2() {}
