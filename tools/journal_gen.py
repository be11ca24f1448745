"""Writes, from the automation descriptions, what the journal units declare beyond their classes
and the property owners of the automation classes.

Input: the descriptions under schema/automation/ as automation_gen.py reads them, with these keys
of their own: "load_order" (the class's place among the journal initialisers made at load),
"creator_method" (a creator-method name registered just before the class's initialisers),
"print" (the superclass printed and the getters printed with their value names),
"interfaces", "pointer_properties", "initialisation_function", "property_owner".
Output, in drv/table/no/ind/: per class `ja_annotations_<class>_jam_print.cpp` (print function
and further declarations), per owned class `Annotations_<Class>PropertyOwner.cpp`, and
`ja_annotations_registrations.cpp` with the owners and the initialisers in their one order.
gridmark_gen.py calls `outputs()` and writes the files with its own.
"""
import json

import automation_gen

BANNER = automation_gen.BANNER

# description kind -> (owned kind, reader type, C++ value type of the interface, printed kind)
KINDS = {
    "enum": ("Enum", "std::int32_t", "Enum"),
    "int": ("Integer", "std::int32_t", "Integer"),
    "double": ("Double", "double", "Double"),
    "logical": ("Logical", "bool", "Logical"),
    "text": ("Text", "TEXT_s*", "Text"),
    "pointer": ("Object", None, None),
}
PRINT_READERS = ["int", "double", "logical", "text"]
READER_OF_KIND = {"Enum": "int", "Integer": "int", "Double": "double", "Logical": "logical", "Text": "text"}
OUT_TYPES = {"Enum": "int", "Integer": "int", "Double": "double", "Logical": "bool", "Text": "TEXT_s*"}


def fail(source, message):
    raise automation_gen.DescriptionError(f"{source}: {message}")


def snake(name):
    """"TextAlignment" -> "text_alignment"; a one-word name has no second form."""
    words = automation_gen.words(name)
    return "_".join(words) if len(words) > 1 else None


def q(text):
    return json.dumps(text)


def properties(cls):
    """The class's properties in table order: (name, getter op, setter op or None)."""
    found = {}
    order = []
    for op in cls.operations:
        if op.kind not in ("get", "set"):
            continue
        if op.name not in found:
            found[op.name] = {"get": None, "set": None}
            order.append(op.name)
        found[op.name][op.kind] = op
    return [(name, found[name]["get"], found[name]["set"]) for name in order]


def enumeration(cls, name):
    for e in cls.enumerations:
        if e["name"] == name:
            return e
    fail(cls.source, f"unknown enumeration {name}")


def interface_access(cls, journalled):
    """The class's interfaces as the journal hands them out by name."""
    iface = f"Orvik::Table::Automation::{cls.interface}"
    out = [f"using Interface = {iface};\n", f"constexpr const char* kClass = {q(cls.name)};\n\n"]
    for flavour in ("Unjournalled", "Journalled") if journalled else ("Unjournalled",):
        out.append(f"Interface& {flavour}() {{\n"
                   f"    auto* found = Orvik::JAM::ClassInitializer::Get{flavour}Interface(kClass);\n"
                   f"    if (!found) GM_INTERNAL(\"No {flavour.lower()} interface of %s\", kClass);\n"
                   f"    return *static_cast<Interface*>(found);\n}}\n")
    return out + ["\n"]


def object_resolvers(cls):
    """The class's object from what the owner and the printer are handed."""
    if cls.object_kind == "pointer":
        return [f"{cls.cpp}* Resolve(Orvik::OM::TaggedObject* object) {{\n"
                f"    auto* resolved = dynamic_cast<{cls.cpp}*>(object);\n"
                f"    if (!resolved) Orvik::OM::ThrowBadObjectError(object ? object->GetTag() : NULL_TAG, {q(cls.cpp)});\n"
                f"    return resolved;\n}}\n",
                f"{cls.cpp}* Resolve(Tag tag) {{\n"
                f"    {cls.cpp}* resolved = tag == NULL_TAG ? nullptr : {cls.cpp}::TaggedObjectFromTag(tag);\n"
                f"    if (!resolved) Orvik::OM::ThrowBadObjectError(tag, {q(cls.cpp)});\n"
                f"    return resolved;\n}}\n\n"]
    return ["Tag Resolve(Orvik::OM::TaggedObject* object) { return object ? object->GetTag() : NULL_TAG; }\n",
            "Tag Resolve(Tag tag) { return tag; }\n\n"]


def reader(name, getter, prefix, handed):
    """A reader of the property through the unjournalled getter, with the value's C++ type."""
    kind = getter.parameters[0].kind
    if kind == "pointer":
        cpp = getter.parameters[0].cpp
        return (f"int {prefix}{name}({handed} object, void** value) {{\n"
                f"    {cpp}* found = nullptr;\n"
                f"    const int status = Unjournalled().{getter.op_name}(Resolve(object), &found);\n"
                f"    *value = found;\n    return status;\n}}\n")
    _, cpp, printed = KINDS[kind]
    out_type = OUT_TYPES[printed]
    return (f"int {prefix}{name}({handed} object, {out_type}* value) {{\n"
            f"    {cpp} found{{}};\n"
            f"    const int status = Unjournalled().{getter.op_name}(Resolve(object), &found);\n"
            f"    *value = found;\n    return status;\n}}\n")


def writer(name, setter):
    kind = setter.parameters[0].kind
    value_type = {"enum": "int", "int": "int", "double": "double", "logical": "bool", "text": "const TEXT_s*"}[kind]
    return (f"int Write{name}(Orvik::OM::TaggedObject* object, {value_type} value) {{\n"
            f"    return Journalled().{setter.op_name}(Resolve(object), value);\n}}\n")


def owner_class(cls):
    return f"Annotations_{cls.short}PropertyOwner"


def write_owner(cls):
    out = [BANNER.format(source=cls.source)]
    out.append('#include "table/no/ind/Annotations_PropertyOwners.hpp"\n\n')
    out.append(f'#include "table/no/ind/{cls.stem}.hpp"\n')
    out.append('#include "table/no/ind/journal_property_owner.hpp"\n'
               '#include "kandor/interface.hpp"\n#include "zentrak/error.hpp"\n#include "zentrak/om.hpp"\n\n')
    out.append("namespace Orvik::JAM {\nnamespace {\n\nusing namespace Orvik::Table::Journal;\n")
    props = properties(cls)
    rows = []
    if props:
        out.extend(interface_access(cls, any(setter for _, _, setter in props)))
        out.extend(object_resolvers(cls))
        for name, getter, setter in props:
            if getter is None:
                fail(cls.source, f"{name}: a property without a getter")
            kind = getter.parameters[0].kind
            if kind not in KINDS:
                fail(cls.source, f"{name}: a property of kind {kind} has no owner value")
            out.append(reader(name, getter, "Read", "Orvik::OM::TaggedObject*"))
            if setter:
                out.append(writer(name, setter))
            extra = ""
            if kind == "enum":
                e = enumeration(cls, getter.parameters[0].enumeration)
                names = ",".join(m for m, _ in e["members"])
                values = ", ".join(str(v) for _, v in e["members"])
                out.append(f"constexpr int k{name}Values[] = {{{values}}};\n")
                extra = f", {q(names)}, k{name}Values"
            elif kind == "pointer":
                extra = f", nullptr, {{}}, {q(getter.parameters[0].cls)}"
            other = snake(name)
            rows.append(f"    {{{q(name)}, {q(other) if other else 'nullptr'}, OwnedKind::{KINDS[kind][0]}, "
                        f"&Read{name}, {f'&Write{name}' if setter else 'std::monostate{}'}{extra}}},\n")
        out.append("\nconst OwnedProperty kProperties[] = {\n" + "".join(rows) + "};\n\n")
    out.append("}  // namespace\n\n")
    span = "kProperties" if props else "{}"
    out.append(f"{owner_class(cls)}::{owner_class(cls)}()\n"
               f"    : PropertyOwner({q(cls.name)}, {q(cls.superclass)}, {span}) {{}}\n\n"
               "}  // namespace Orvik::JAM\n")
    return "".join(out)


def write_owner_header(owned):
    out = [BANNER.format(source="schema/automation/"), "#pragma once\n\n"
           '#include "table/no/ind/journal_property_owner.hpp"\n\n'
           "// The property owners of the automation classes, one per class, registered at load.\n"
           "namespace Orvik::JAM {\n\n"]
    for cls in owned:
        out.append(f"class {owner_class(cls)} : public Orvik::Table::Journal::PropertyOwner {{\n"
                   f"public:\n    {owner_class(cls)}();\n}};\n")
    out.append("\n}  // namespace Orvik::JAM\n")
    return "".join(out)


def write_print(cls):
    """The unit's print function and its declarations beyond its class."""
    raw = cls.raw
    printed = raw.get("print", {})
    getters = {op.op_name: op for op in cls.operations if op.kind == "get"}
    out = [BANNER.format(source=cls.source)]
    out.append('#include "table/no/ind/ja_annotations_declarations.hpp"\n\n')
    out.append(f'#include "table/no/ind/{cls.stem}.hpp"\n')
    out.append('#include "kandor/interface.hpp"\n#include "kandor/journal.hpp"\n'
               '#include "table/no/ind/journal_print.hpp"\n#include "zentrak/error.hpp"\n'
               '#include "zentrak/om.hpp"\n')
    if raw.get("initialisation_function"):
        out.append('#include "table/no/ind/journal_builder_defaults.hpp"\n')
    out.append("\nnamespace Orvik::Table::Journal {\nnamespace {\n\n")
    rows = []
    if printed.get("properties"):
        out.extend(interface_access(cls, False))
        out.extend(object_resolvers(cls))
        for getter_name, value_name in printed["properties"]:
            op = getters.get(getter_name)
            if op is None:
                fail(cls.source, f"print: no getter {getter_name}")
            kind = KINDS.get(op.parameters[0].kind, (None, None, None))[2]
            if kind is None:
                fail(cls.source, f"print: {getter_name} is not printed by kind")
            out.append(reader(getter_name, op, "Print", "Tag"))
            readers = ["nullptr"] * 4
            readers[PRINT_READERS.index(READER_OF_KIND[kind])] = f"&Print{getter_name}"
            extra = ""
            if kind == "Enum":
                enum_name = op.parameters[0].enumeration
                extra = f", {cls.enum_index(enum_name)}, {q(enum_name)}"
            rows.append(f"    {{{q(getter_name)}, {q(value_name)}, PrintKind::{kind}, {', '.join(readers)}{extra}}},\n")
        out.append("\nconst PrintedProperty kPrinted[] = {\n" + "".join(rows) + "};\n")
    interfaces = raw.get("interfaces", [])
    if len(interfaces) > 1:
        fail(cls.source, "a unit adds one interface at most")
    superclass = printed.get("superclass", cls.superclass)
    span = "kPrinted" if rows else "{}"
    out.append(f"const PrintDescription kPrint{{{span}, {q(superclass)}, {'true' if interfaces else 'false'}}};\n\n")
    pointers = raw.get("pointer_properties", [])
    for name in pointers:
        if f"Get{name}" not in getters:
            fail(cls.source, f"pointer property {name} has no getter")
    if pointers:
        out.append("constexpr const char* kPointers[] = {" + ", ".join(q(p) for p in pointers) + "};\n")
    init = raw.get("initialisation_function")
    if init:
        out.append(f"void InitialiseNewBuilder(Tag builder, bool flag) {{\n"
                   f"    {init}(*Orvik::Table::Automation::FindUnit({q(cls.name)}), builder, flag);\n}}\n")
    find = next((op.implementation for op in cls.operations if op.kind == "method" and op.name == "FindObject"), None)
    out.append(f"\nvoid Print(const Tag* object, const char* label, int indent) {{\n"
               f"    Table::Journal::Print(*Orvik::Table::Automation::FindUnit({q(cls.name)}), kPrint, object, label, indent);\n}}\n\n"
               "}  // namespace\n\n")
    out.append(f"const UnitDeclarations& {cls.short}Declarations() {{\n"
               f"    static const UnitDeclarations declarations{{&Print, {'&InitialiseNewBuilder' if init else 'nullptr'}, "
               f"{'kPointers' if pointers else '{}'}, {q(interfaces[0]) if interfaces else 'nullptr'}, "
               f"{'&' + find if find else 'nullptr'}}};\n    return declarations;\n}}\n\n"
               "}  // namespace Orvik::Table::Journal\n")
    return "".join(out)


def write_declarations_header(classes):
    out = [BANNER.format(source="schema/automation/"), "#pragma once\n\n"
           '#include "table/no/ind/journal_unit.hpp"\n\n'
           "// What each automation class's journal unit declares beyond its class.\n"
           "namespace Orvik::Table::Journal {\n\n"]
    for cls in classes:
        out.append(f"const UnitDeclarations& {cls.short}Declarations();\n")
    out.append("\n}  // namespace Orvik::Table::Journal\n")
    return "".join(out)


def write_registrations(registered, owned):
    out = [BANNER.format(source="schema/automation/")]
    out.append("// The property owners, then the journal's creator-method names and the file and class\n"
               "// initialisers of the automation classes, made at load in this one order and torn down in\n"
               "// reverse at unload.\n")
    out.append("#include <memory>\n#include <string_view>\n#include <unordered_map>\n\n")
    out.append('#include "kandor/classes.hpp"\n#include "kandor/interface.hpp"\n'
               '#include "table/no/ind/Annotations_PropertyOwners.hpp"\n'
               '#include "table/no/ind/ja_annotations_declarations.hpp"\n')
    for cls in registered:
        out.append(f'#include "table/no/ind/{cls.stem}.hpp"\n')
    out.append("\nnamespace Orvik::Table::Journal {\nnamespace {\n\nusing namespace Orvik::Table::Automation;\n\n")
    for cls in registered:
        out.append(f"void Initialise{cls.short}() {{ InitialiseUnit(*FindUnit({q(cls.name)})); }}\n"
                   f"void Term{cls.short}() {{ TerminateUnit(*FindUnit({q(cls.name)})); }}\n")
    out.append("\nstruct Registrations {\n")
    for cls in owned:
        out.append(f"    Orvik::JAM::{owner_class(cls)} owner{cls.short};\n")
    for cls in registered:
        creator = cls.raw.get("creator_method")
        if creator:
            out.append(f"    const bool creator{cls.short} = (JAM_register_creator_method_name({q(creator['collection'])}, "
                       f"{q(creator['method'])}), true);\n")
        out.append(f"    Orvik::JAM::FileInitializer file{cls.short}{{{q(cls.name)}, &Initialise{cls.short}, &Term{cls.short}}};\n")
        if cls.interface_id is not None:
            out.append(f"    Orvik::JAM::ClassInitializer class{cls.short}{{{q(cls.name)}, &{cls.short}Journalled(), "
                       f"&{cls.short}Unjournalled()}};\n")
    out.append("};\n\n// Members are made in declaration order and destroyed in reverse.\n"
               "const std::unique_ptr<Registrations> registrations = std::make_unique<Registrations>();\n\n"
               "}  // namespace\n\n")
    out.append("const UnitDeclarations* FindDeclarations(const char* unit) {\n"
               "    static const std::unordered_map<std::string_view, const UnitDeclarations* (*)()> all{\n")
    for cls in registered:
        out.append(f"        {{{q(cls.name)}, [] {{ return &{cls.short}Declarations(); }}}},\n")
    out.append("    };\n    const auto found = all.find(unit);\n"
               "    return found == all.end() ? nullptr : found->second();\n}\n\n"
               "}  // namespace Orvik::Table::Journal\n")
    return "".join(out)


def outputs():
    classes, _ = automation_gen.load()
    registered = sorted((c for c in classes if "load_order" in c.raw), key=lambda c: c.raw["load_order"])
    orders = [c.raw["load_order"] for c in registered]
    if len(set(orders)) != len(orders):
        raise automation_gen.DescriptionError("two automation classes share a load_order")
    owned = [c for c in classes if c.raw.get("property_owner")]
    files = {}
    for cls in owned:
        files[f"{owner_class(cls)}.cpp"] = write_owner(cls)
    for cls in registered:
        files[f"{cls.stem}_print.cpp"] = write_print(cls)
    files["Annotations_PropertyOwners.hpp"] = write_owner_header(owned)
    files["ja_annotations_declarations.hpp"] = write_declarations_header(registered)
    files["ja_annotations_registrations.cpp"] = write_registrations(registered, owned)
    return files
