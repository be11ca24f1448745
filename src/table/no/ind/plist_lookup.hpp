#pragma once
// Finding the parts lists of a part and making one when there is none: the layer-0 parts list,
// the visible one, and the default parts list copied from a template part.
#include <string>
#include <unordered_set>

#include "table/no/ind/plist_prefs.hpp"
#include "trivex/math.hpp"
#include "zentrak/om.hpp"

namespace Orvik {
class PLIST;
}

// The first parts list of the work part that is not on layer 0. Without one: with `create`, the
// layer-0 parts list made visible, else a new empty parts list owned by `part`; without
// `create`, null. Null, nothing made, without a work part.
Orvik::PLIST* PLIST_get_single_plist(Tag part, bool create);
// The work part's visible parts list, else its layer-0 one; with neither, a layer-0 parts list is
// made (no automatic update, sorted on update, locked and deleted rows ordinary). Null without a
// work part.
Orvik::PLIST* PLIST_get_plist();
// The default parts-list name of the customer defaults, read once per session; "" for none.
std::string PLIST_ask_default_plist_name();
// Whether the layer-0 parts list is ignored, decided once per session.
bool PLIST_should_ignore_layer0_plist();
// The default template's parts list, else a generic one.
Orvik::PLIST* PLIST_create_default(Tag owner, const Orvik::Math::Point3& origin);
// The template part's parts list copied for the owner, without the template's rows, its first
// section at the origin; null when the part holds none. The preferences are not used.
Orvik::PLIST* PLIST_create_from_template(Tag templatePart, Tag owner, const PLIST_prefs_s* prefs,
                                         const Orvik::Math::Point3& origin, bool anyLayer);
// The work part's layer-0 parts list carried into a visible one; null when there is none.
Orvik::PLIST* PLIST_create_from_legacy_format();

namespace Orvik::Table::PartsList {
// The tags of the work part's visible parts lists (class exactly PLIST), else of its layer-0 one
// (made when missing); SM_alloc, the caller frees it. Null and 0 without a work part.
Tag* PlistGetPlistTags(int* count);
// Inserts each visible parts list of the work part whose first section lies on a drawing.
void GetPlistsInContext(std::unordered_set<Tag>& plists);
// A parts list copied from the default template part; null (with a note) when there is no
// usable template.
PLIST* PlistGetDefaultPlist(Tag owner, const Math::Point3& origin);
}  // namespace Orvik::Table::PartsList
