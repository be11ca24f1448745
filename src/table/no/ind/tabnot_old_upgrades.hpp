#pragma once
// Upgrades the host runs on the old tabular notes of the work part, from the forms of still
// earlier releases to the one their conversion reads.

// Old reference forms of cell texts to the current ones.
void TABNOT_convert_to_v16();
// Origins of notes with a matrix record made absolute.
void TABNOT_convert_to_v17();
// Value format 23 becomes 24, each cell gets a client of its own; then the unused cells go.
void TABNOT_convert_to_v18();
// Old cells nothing refers to are logged for deletion, their clients deleted.
void TABNOT_delete_unused_pre_qj2_cells();
