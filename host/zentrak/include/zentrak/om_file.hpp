#pragma once
// The object manager's text form of stored objects, used by part files.
//
//   gridmark-objects 1
//   schema "<schema name>" <version>                  one per schema used
//   class <n> "<class name>" "<schema name>" <number>  n numbers the classes of this file
//   object <tag> <n>                                  objects are numbered 1, 2, ... as written
//   a <n> <attribute number> <type word, 8 hex digits> <element count> <value>...
//                                                     n: the class declaring the attribute
//   end                                               closes the object
//   end-objects
//
// Values: logicals 0 or 1; integers and bytes in decimal; reals as C hexadecimal floats (exact);
// references and tags as the written tag of an object of the same file, 0 for none; strings in
// double quotes with \\ \" \n \r \t and \xHH escapes, UTF-8 otherwise. Transient attributes and
// classes, and pointers, are never written. An optional attribute is written only when present.
#include <istream>
#include <memory>
#include <ostream>
#include <vector>

#include "zentrak/om.hpp"

namespace Orvik::OM {

// Raised for a file that cannot be loaded; the text names the line, object and attribute.
inline constexpr int OM_ERR_BAD_FILE = 580107;

void WriteObjects(std::ostream& out, const std::vector<const Object*>& objects);

// A file read and checked through; nothing of it exists in the session yet.
class LoadPlan {
public:
    LoadPlan();
    LoadPlan(LoadPlan&&) noexcept;
    LoadPlan& operator=(LoadPlan&&) noexcept;
    ~LoadPlan();
    std::size_t ObjectCount() const;

private:
    friend LoadPlan ParseObjects(std::istream& in, std::size_t firstLine);
    friend std::vector<Object*> InstantiateObjects(const LoadPlan& plan, Tag part);
    struct Data;
    std::unique_ptr<Data> m_data;
};

// Reads and checks everything; raises OM_ERR_BAD_FILE and changes nothing when the file is bad.
LoadPlan ParseObjects(std::istream& in, std::size_t firstLine = 1);
// Makes the planned objects in the part, without undo records, then runs every post_load.
std::vector<Object*> InstantiateObjects(const LoadPlan& plan, Tag part);

}  // namespace Orvik::OM
