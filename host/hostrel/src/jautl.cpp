/*
 * Steps through the displayable objects of a part: the caller's tag is both the place to continue
 * from and the result.
 */
#include "hostrel/jautl.hpp"

#include "hostrel/entity.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om.hpp"

void JAUTL_PART__type_enumerate(Tag part, int kind, Tag* tag, void*) {
    if (kind != JAUTL_KIND_DISPLAYABLE)
        GM_RAISE(Orvik::Error::JAUTL_ERR_BAD_KIND, "no enumeration of object kind %d", kind);
    if (!tag) GM_INTERNAL("JAUTL_PART__type_enumerate: no tag address");
    *tag = Orvik::OM::OM_ask_next_object_in_part(part, Orvik::RM_displayable_entityClassId, *tag);
}
