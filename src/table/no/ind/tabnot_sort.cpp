#include "table/no/ind/tabnot_sort.hpp"

void TABNOT_sort_rows(Orvik::TABNOT*) {}
