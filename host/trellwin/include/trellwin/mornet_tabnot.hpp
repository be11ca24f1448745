#pragma once
#include "zentrak/om.hpp"

// What the selection library offers the table engine, installed under the library name
// "trellwin" and kMornetTabnotTypeName with Orvik::System::LibraryCallbackRegistrant.
namespace Orvik::Mornet {

inline constexpr const char* kMornetLibraryName = "trellwin";
inline constexpr const char* kMornetTabnotTypeName = "Orvik::Mornet::IMornetTabnot";

class IMornetTabnot {
public:
    virtual ~IMornetTabnot() = default;
    // Deletes the selected elements of a table; true when anything was deleted.
    virtual bool DeleteSelectedElements(OM::Object* table) = 0;
    // Highlights the selected part of a section itself; false when it did, true when the caller
    // should do the ordinary highlight.
    virtual bool HighlightSection(OM::Object* section) = 0;
};

}  // namespace Orvik::Mornet
