#pragma once
#include "hostrel/builder.hpp"
#include "table/no/ind/journal_unit.hpp"
#include "zentrak/om.hpp"

// The initialisation functions the journal runs on a builder an automation call returned.

namespace Orvik::Table::Journal {

// The builder of the tag at every checking level (at level 1 or more the tag is first tested as
// an object's): a tag of no live object of the class raises the deleted-tag or bad-object
// error, tag 0 the bad-object error.
template <class Builder>
Builder* ResolveBuilder(Tag tag, const char* className) {
    OM_check_tag_class(tag, OM::ObjectClassId);
    Builder* builder = tag == NULL_TAG ? nullptr : Builder::TaggedObjectFromTag(tag);
    if (!builder) OM::ThrowBadObjectError(tag, className);
    return builder;
}

// Hands the builder's objects to the journal; true when the builder needs its defaults: the flag
// when it is set, else whether the builder was made without an object to edit.
bool TraverseBuilderObjects(const Unit& unit, Tag tag, bool flag, const JAX_BUILDER& builder);

// A new section builder's size by the work part's units (none counts as millimetres), set by
// name under a journal pause: 5 columns 2 in or 50 mm wide, 5 rows 0.25 in or 8 mm high.
void InitialiseTableSectionBuilder(const Unit& unit, Tag tag, bool flag);

// A new callout-group builder has no defaults: its objects are only handed to the journal.
void InitialiseCalloutGroupBuilder(const Unit& unit, Tag tag, bool flag);

}  // namespace Orvik::Table::Journal
