#pragma once
// Object transfer: copies of objects made in another (or the same) part.
#include <vector>

#include "zentrak/om.hpp"
#include "zentrak/tag_map.hpp"

// What a transfer copies: the sources; every object that an attribute of a copied object owns
// (storage bit STORAGE_OWNED: a table's sections, rows, header rows, columns, a row's or
// column's cells), transitively; and every object that a copied object's prepare_for_xfer names
// through XFER_prepare_dependent (with what that one owns). Each is copied once, with every
// attribute value, into the target part; references among the copied objects then point to the
// copies, references to anything else stay. Each copy's fixup_xfered_object runs last, with the
// transfer's map at hand (XFER_ask_map). The map gets source -> copy for every object copied.
// A failure takes back every copy made.
void XFER_transfer_objects_directly(int count, const Tag* sources, Tag targetPart,
                                    Orvik::OM::Bimap* map);

// The transfer with its application options. This host moves no geometry, so the
// transformation must be the identity (12 values: a 3 x 3 matrix and a translation); the modes
// and the application data only pass through.
void XFER_transfer_objects(int count, const Tag* sources, Tag targetPart,
                           const double transform[12], int parametricsMode, int expressionMode,
                           int declashMode, bool keepNames, Orvik::OM::Bimap* map,
                           const void* applicationData);
// The transfer data of annotations that XFER_transfer_objects is handed.
const void* XFER_ask_annotation_app_data();

// Inside prepare_for_xfer: the object goes along with the transfer (outside one it is only
// recorded).
void XFER_prepare_dependent(Tag object);
// Every object prepared in the session so far, in order.
const std::vector<Tag>& XFER_prepared_for_test();
// Inside fixup_xfered_object: the running transfer's map; null outside one.
const Orvik::OM::Bimap* XFER_ask_map();
