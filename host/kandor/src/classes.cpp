/*
 * Keeps the journal's declarations in one process-wide state: units, classes, enumerations, and
 * the functions registered by class name. Constructing a FileInitializer registers a unit, and
 * Initialize later runs the unit's function, which can declare things through the JAM functions.
 * Most declarations also add a line to the trace. Handles point to records that are emptied, not
 * freed, on withdrawal, so a handle taken before a host reset still leads to the same record
 * afterwards.
 */
#include "kandor/classes.hpp"

#include <memory>
#include <unordered_map>

#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

namespace {

using namespace Orvik::JAM;

struct FileUnit {
    void (*initialise)();
    void (*term)();
};
// An enumeration with its members found by name and by value.
struct Enumeration {
    // Its address is the handle clients hold, so the record must not move; the enumeration is
    // therefore kept behind a unique_ptr.
    JAM_enum_s record;
    std::unordered_map<std::string, int> byName;
    std::unordered_map<int, std::string> byValue;
};

struct State {
    // Registered at load: kept for the process.
    std::unordered_map<std::string, FileUnit> files;
    // A host reset empties only its trace; the unit names and creator methods remain.
    Registry registry;
    // Handles stay for the process; a host reset withdraws what the session declared.
    std::unordered_map<std::string, std::unique_ptr<JAM_class_s>> classes;
    std::unordered_map<std::string, std::unique_ptr<Enumeration>> enums;
    // Leads from a client's handle back to the lookup maps around the record. Entries outlive a
    // reset, as the handles do.
    std::unordered_map<const JAM_enum_s*, Enumeration*> enumsByHandle;
    std::unordered_map<std::string, JAM_print_fn_t> printFunctions;
    std::unordered_map<std::string, JAM_initialisation_fn_t> initialisationFunctions;
    std::unordered_map<const void*, JAM_class_t> templateAssociations;
};

// Never destroyed: the clients' initialisers are torn down at unload, after ours may be.
State& S() {
    // Built on first use, so a unit constructed in another source file can register before this
    // file's own globals are initialised.
    static State& state = *new State;
    return state;
}

void Trace(std::string line) { S().registry.trace.push_back(std::move(line)); }

// Returns the text so that a check can stand inside an expression; null and empty both raise.
const char* Checked(const char* text, const char* what) {
    if (!text || !*text)
        GM_RAISE(Orvik::Error::JAM_ERR_BAD_DECLARATION, "Journal declaration without %s", what);
    return text;
}

JAM_class_t Class(const char* name) {
    auto& slot = S().classes[name];
    // The lookup leaves an empty slot for a new name. Such a record has its name but is not marked
    // created, which lets a class be referred to before it is declared.
    if (!slot) {
        slot = std::make_unique<JAM_class_s>();
        slot->name = name;
    }
    return slot.get();
}

void Withdraw(JAM_class_s& cls) {
    // Copied first because the assignment below clears the record's name too. Assigning in place
    // keeps the address, and so the clients' handles, valid.
    const std::string name = cls.name;
    cls = JAM_class_s{};
    cls.name = name;
    S().printFunctions.erase(name);
    S().initialisationFunctions.erase(name);
}

void Reset() {
    State& state = S();
    for (auto& [name, cls] : state.classes) Withdraw(*cls);
    for (auto& [name, enumeration] : state.enums) {
        // Members are cleared inside the record while the enumeration stays, so the next session
        // can add the same names again, even with other values.
        enumeration->record.members.clear();
        enumeration->byName.clear();
        enumeration->byValue.clear();
    }
    state.templateAssociations.clear();
    state.registry.trace.clear();
}
const bool kResetRegistered = (Orvik::Host::AddSessionReset(&Reset), true);

}  // namespace

namespace Orvik::JAM {

FileInitializer::FileInitializer(const char* name, void (*initialise)(), void (*term)())
    : m_name(name ? name : "") {
    // A later unit of the same name replaces the functions of the earlier one.
    S().files[m_name] = FileUnit{initialise, term};
    S().registry.fileInitializers.push_back(m_name);
}

FileInitializer::~FileInitializer() {
    const auto found = S().files.find(m_name);
    if (found == S().files.end()) return;
    // Runs while the unit is still listed. The iterator is used again below, so a term function
    // must not add or remove units.
    if (found->second.term) found->second.term();
    S().files.erase(found);
}

void FileInitializer::Initialize(const char* name) {
    Checked(name, "a unit name");
    const auto found = S().files.find(name);
    if (found == S().files.end())
        GM_RAISE(Error::JAM_ERR_BAD_DECLARATION, "No journal unit is named %s", name);
    // Traced before the unit runs, so whatever its function traces follows this line. The function
    // runs on every call; a unit that creates a class has to guard against a second run itself,
    // since JAM_create_class raises for a class already created.
    Trace(std::string("initialize ") + name);
    if (found->second.initialise) found->second.initialise();
}

const Registry& JournalRegistry() { return S().registry; }

const JAM_class_s* FindClassRecord(const char* name) {
    // A null name goes straight to end(), as a std::string key cannot be made from null. The
    // record found may be one that was only looked up; its created flag tells.
    const auto found = name ? S().classes.find(name) : S().classes.end();
    return found == S().classes.end() ? nullptr : found->second.get();
}

const JAM_enum_s* FindEnumRecord(const char* name) {
    const auto found = name ? S().enums.find(name) : S().enums.end();
    return found == S().enums.end() ? nullptr : &found->second->record;
}

JAM_print_fn_t FindPrintFunction(const char* className) {
    const auto found = className ? S().printFunctions.find(className) : S().printFunctions.end();
    return found == S().printFunctions.end() ? nullptr : found->second;
}

const void* FindTemplateAssociation(const void* object) {
    const auto found = S().templateAssociations.find(object);
    return found == S().templateAssociations.end() ? nullptr : found->second;
}

}  // namespace Orvik::JAM

void JAM_register_creator_method_name(const char* collectionClass, const char* method) {
    S().registry.creatorMethods.emplace_back(Checked(collectionClass, "a collection class"),
                                             Checked(method, "a method name"));
}

JAM_class_t JAM_lookup_or_create_class(const char* name) {
    Checked(name, "a class name");
    Trace(std::string("lookup_class ") + name);
    return Class(name);
}

JAM_class_t JAM_lookup_or_create_template_class(const char* name, const char* templateName,
                                                const char* parameterClass) {
    // All three names are checked before anything is changed, so a bad one leaves no half-filled
    // class.
    Checked(name, "a class name");
    Checked(templateName, "a template name");
    Checked(parameterClass, "a parameter class");
    Trace(std::string("lookup_template_class ") + name + " " + templateName + " " + parameterClass);
    JAM_class_t cls = Class(name);
    cls->templateName = templateName;
    cls->templateParameter = parameterClass;
    // The template and its parameter get records too, without trace lines of their own. cls stays
    // valid meanwhile because each record is allocated separately.
    Class(templateName);
    Class(parameterClass);
    return cls;
}

JAM_enum_t JAM_lookup_or_create_enum(const char* name, int kind, int size) {
    Checked(name, "an enumeration name");
    if (kind != 4 || size != 4)
        GM_RAISE(Orvik::Error::JAM_ERR_BAD_DECLARATION,
                 "The enumeration %s is of kind %d with values of %d bytes, not 4 and 4", name,
                 kind, size);
    Trace(std::string("enum ") + name);
    auto& slot = S().enums[name];
    if (!slot) {
        slot = std::make_unique<Enumeration>();
        slot->record.name = name;
        // Done only when the enumeration is new; later lookups return the same handle.
        S().enumsByHandle.emplace(&slot->record, slot.get());
    }
    return &slot->record;
}

void JAM_add_enum_member(JAM_enum_t handle, const char* member, int value) {
    if (!handle) GM_RAISE(Orvik::Error::JAM_ERR_BAD_DECLARATION, "No enumeration");
    Checked(member, "a member name");
    Enumeration* enumeration = S().enumsByHandle.at(handle);
    // Adding a member again with the same value is a silent no-op without a second trace line;
    // with another value it raises. A member A = 1 may thus be declared twice, but not as 1 and
    // then 2.
    const auto [at, added] = enumeration->byName.try_emplace(member, value);
    if (!added) {
        if (at->second != value)
            GM_RAISE(Orvik::Error::JAM_ERR_BAD_DECLARATION, "The member %s of %s is %d, not %d",
                     member, enumeration->record.name.c_str(), at->second, value);
        return;
    }
    // The first member with a value keeps it: after A = 1 and B = 1, the value 1 is named A,
    // though both are listed as members.
    enumeration->byValue.try_emplace(value, member);
    enumeration->record.members.emplace_back(member, value);
    Trace("enum_member " + enumeration->record.name + " " + member + " " + std::to_string(value));
}

JAM_class_t JAM_create_class(const char* name, const char* superclass) {
    Checked(name, "a class name");
    Checked(superclass, "a superclass");
    JAM_class_t cls = Class(name);
    // A record made by a lookup, or as another class's superclass, is not yet created and passes.
    // After JAM_destroy_class or a reset the class can be created again.
    if (cls->created)
        GM_RAISE(Orvik::Error::JAM_ERR_BAD_DECLARATION, "The journal class %s exists already",
                 name);
    // Gives the superclass a record if it has none, but does not declare it.
    Class(superclass);
    cls->created = true;
    cls->superclass = superclass;
    Trace(std::string("create_class ") + name + " " + superclass);
    return cls;
}

void JAM_destroy_class(const char* name, const char* superclass) {
    if (!name) return;
    const auto found = S().classes.find(name);
    // Unknown or undeclared classes are passed over quietly, so this can run at unload after a
    // reset has already withdrawn the class.
    if (found == S().classes.end() || !found->second->created) return;
    Withdraw(*found->second);
    Trace(std::string("destroy_class ") + name + " " + (superclass ? superclass : ""));
}

void JAM_test_register_print_fn(const char* className, JAM_print_fn_t print) {
    Checked(className, "a class name");
    // The class need not exist yet. A later registration replaces the earlier one, and withdrawing
    // the class removes it.
    S().printFunctions[className] = print;
    Trace(std::string("print_fn ") + className);
}

void JAM_register_initialisation_function(const char* className, JAM_initialisation_fn_t fn) {
    Checked(className, "a class name");
    S().initialisationFunctions[className] = fn;
    Trace(std::string("initialisation_fn ") + className);
}

void JAM_declare_ptr_property_accessor(JAM_class_t cls, const char* property,
                                       JAM_replay_fn_t /*getter*/, int /*flags*/,
                                       bool /*isPointer*/) {
    if (!cls) GM_RAISE(Orvik::Error::JAM_ERR_BAD_DECLARATION, "No class for a property");
    Checked(property, "a property name");
    // Only the property's name is recorded; the getter and the other arguments are not used.
    cls->pointerProperties.emplace_back(property);
    Trace("ptr_property " + cls->name + " " + property);
}

void JAM_add_interface(JAM_class_t cls, const char* interfaceName) {
    if (!cls) GM_RAISE(Orvik::Error::JAM_ERR_BAD_DECLARATION, "No class for an interface");
    Checked(interfaceName, "an interface name");
    cls->interfaces.emplace_back(interfaceName);
    Trace("interface " + cls->name + " " + interfaceName);
}

void JAM_declare_find_object_fn(JAM_class_t cls, JAM_find_object_fn_t find) {
    if (!cls) GM_RAISE(Orvik::Error::JAM_ERR_BAD_DECLARATION, "No class for a finder");
    cls->find = find;
    Trace("find_fn " + cls->name);
}

void JAM_traverse_builder_objects(JAM_class_t cls, Tag builder, bool needsDefaults) {
    Trace("traverse " + std::string(cls ? cls->name : "") + " " + std::to_string(builder) + " " +
          (needsDefaults ? "1" : "0"));
}

void JAM_AssociateTemplateTypeClass(const void* object, JAM_class_t templateClass) {
    if (object) S().templateAssociations[object] = templateClass;
}

bool JAM_run_initialisation_function(const char* className, Tag builder, bool flag) {
    const auto found =
        className ? S().initialisationFunctions.find(className) : S().initialisationFunctions.end();
    // A null function registered for the class counts as none, so true means that a function
    // really ran.
    if (found == S().initialisationFunctions.end() || !found->second) return false;
    found->second(builder, flag);
    return true;
}

const char* JAM_ask_class_name(JAM_class_t cls) { return cls ? cls->name.c_str() : ""; }

const char* JAM_ask_enum_member_name(JAM_enum_t handle, int value) {
    if (!handle) return nullptr;
    const Enumeration* enumeration = S().enumsByHandle.at(handle);
    const auto found = enumeration->byValue.find(value);
    // Points into the enumeration's own map, so the text is good only until a host reset clears
    // the members.
    return found == enumeration->byValue.end() ? nullptr : found->second.c_str();
}
