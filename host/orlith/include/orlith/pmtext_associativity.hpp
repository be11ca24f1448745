#pragma once
// Whether a parametric text follows other objects.

namespace Orvik {
class PMTEXT;
}

// True when the text's raw string holds a reference ("<W...@...>" or "<X...@...>").
bool PMTEXT_ask_associativity_data(const Orvik::PMTEXT* text);
