#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "zentrak/tag.hpp"

// What a journaling client declares about its automation classes: file and class initialisers
// registered at load, and the classes, enumerations, accessors and functions a unit declares on
// first use. Registrations made at load stay for the process; declarations made by a unit's
// initialisation belong to the session and go with a host reset.

struct TEXT_s;

namespace Orvik::JAM {
class Call;
}  // namespace Orvik::JAM

namespace Orvik::Error {
// A declaration the journal cannot take: an unknown unit, a class declared twice, an enumeration
// member given two values, a size other than 4.
inline constexpr int JAM_ERR_BAD_DECLARATION = 3670001;
}  // namespace Orvik::Error

using JAM_replay_fn_t = int (*)(Orvik::JAM::Call* call);
// The address of the object's tag, the label (null: no marks) and the indent.
using JAM_print_fn_t = void (*)(const Tag* object, const char* label, int indent);
using JAM_initialisation_fn_t = void (*)(Tag builder, bool flag);
using JAM_find_object_fn_t = int (*)(Tag part, const TEXT_s* identifier, Tag* found);

// A journal class as the journal knows it. Handles stay valid for the process; a withdrawn class
// keeps its handle and may be declared again.
struct JAM_class_s {
    std::string name;
    std::string superclass;  // empty until the class is created
    bool created = false;
    std::string templateName, templateParameter;  // a template class
    std::vector<std::string> interfaces;
    std::vector<std::string> pointerProperties;
    JAM_find_object_fn_t find = nullptr;
};
struct JAM_enum_s {
    std::string name;
    int size = 4;
    std::vector<std::pair<std::string, int>> members;
};
using JAM_class_t = JAM_class_s*;
using JAM_enum_t = JAM_enum_s*;

namespace Orvik::JAM {

// A unit's initialisation and term function under the unit's name; Initialize runs it by name.
class FileInitializer {
public:
    FileInitializer(const char* name, void (*initialise)(), void (*term)());
    // Ends the unit (its term function) and forgets it.
    ~FileInitializer();
    FileInitializer(const FileInitializer&) = delete;
    FileInitializer& operator=(const FileInitializer&) = delete;
    // Runs the initialisation registered under the name, this client's or the host's own; an
    // unknown name raises JAM_ERR_BAD_DECLARATION.
    static void Initialize(const char* name);

private:
    std::string m_name;
};

}  // namespace Orvik::JAM

void JAM_register_creator_method_name(const char* collectionClass, const char* method);
JAM_class_t JAM_lookup_or_create_class(const char* name);
JAM_class_t JAM_lookup_or_create_template_class(const char* name, const char* templateName,
                                                const char* parameterClass);
// Kind 4 is an enumeration of integers, size the value's size in bytes; only 4 and 4 are taken.
JAM_enum_t JAM_lookup_or_create_enum(const char* name, int kind, int size);
// Adding a member again with its own value changes nothing; another value is refused.
void JAM_add_enum_member(JAM_enum_t enumeration, const char* member, int value);
// Declares the class with its superclass; a class already declared is refused.
JAM_class_t JAM_create_class(const char* name, const char* superclass);
// Withdraws the declaration and everything declared for the class; nothing for a class that is
// not declared.
void JAM_destroy_class(const char* name, const char* superclass);
void JAM_test_register_print_fn(const char* className, JAM_print_fn_t print);
void JAM_register_initialisation_function(const char* className, JAM_initialisation_fn_t fn);
void JAM_declare_ptr_property_accessor(JAM_class_t cls, const char* property,
                                       JAM_replay_fn_t getter, int flags, bool isPointer);
void JAM_add_interface(JAM_class_t cls, const char* interfaceName);
void JAM_declare_find_object_fn(JAM_class_t cls, JAM_find_object_fn_t find);
// Visits the builder's objects; the stand-in records the visit.
void JAM_traverse_builder_objects(JAM_class_t cls, Tag builder, bool needsDefaults);
// Marks a returned object with its template class.
void JAM_AssociateTemplateTypeClass(const void* object, JAM_class_t templateClass);

// For the recording side: the class's initialisation function run on a new builder. False when
// the class registered none.
bool JAM_run_initialisation_function(const char* className, Tag builder, bool flag);
const char* JAM_ask_class_name(JAM_class_t cls);
const char* JAM_ask_enum_member_name(JAM_enum_t enumeration, int value);  // null when none

namespace Orvik::JAM {

// What the journal was told, for tests to read.
struct Registry {
    // Every declaration in order, one line each: "create_class Annotations.Table
    // DisplayableObject".
    std::vector<std::string> trace;
    std::vector<std::pair<std::string, std::string>> creatorMethods;
    // Names with a file initialiser, in order of registration.
    std::vector<std::string> fileInitializers;
};
const Registry& JournalRegistry();
// Null when the journal never heard of the name.
const JAM_class_s* FindClassRecord(const char* name);
const JAM_enum_s* FindEnumRecord(const char* name);
JAM_print_fn_t FindPrintFunction(const char* className);
const void* FindTemplateAssociation(const void* object);  // the class handle, or null

}  // namespace Orvik::JAM
