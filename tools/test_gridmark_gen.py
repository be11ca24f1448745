"""Refusals, numbering and abstract raisers of tools/gridmark_gen.py, on small schemas in a
temporary directory."""
import json
import pathlib
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import gridmark_gen as gen  # noqa: E402

SCHEMA = "Orvik::TEST"


def stored_class(name, number, attributes=(), **extra):
    raw = {"class": f"Orvik::{name}", "base": "Orvik::OM::TaggedObject", "schema": SCHEMA,
           "number": number, "header": f"test/{name.lower()}.hpp", "attributes": list(attributes)}
    raw.update(extra)
    return raw


def transient_class(name, attributes=()):
    return stored_class(name, None, attributes, property=4096)


def load(*classes):
    """Runs the generator's load() on a schema directory holding just these descriptions."""
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        schema_dir = root / "schema"
        (schema_dir / "TEST").mkdir(parents=True)
        schema = {"name": SCHEMA, "aliases": [], "version": 1, "directory": "TEST"}
        config = {"schemas": [schema],
                  "registration_order": [c["class"] for c in classes]}
        (schema_dir / "schemas.json").write_text(json.dumps(config))
        for i, raw in enumerate(classes):
            # File names out of registration order: the order must come from schemas.json.
            (schema_dir / "TEST" / f"{len(classes) - i:02d}.json").write_text(json.dumps(raw))
        with mock.patch.object(gen, "ROOT", root), mock.patch.object(gen, "SCHEMA_DIR", schema_dir):
            return gen.load()


def numbers(classes):
    return {c.short: (c.number, [a.number for a in c.attributes]) for c in classes}


class RefusalTest(unittest.TestCase):
    def assertRefused(self, fragment, *classes):
        with self.assertRaises(gen.DescriptionError) as caught:
            load(*classes)
        self.assertIn(fragment, str(caught.exception))

    def test_attribute_refusals(self):
        cases = [
            ("a link names its class", {"name": "a", "type": "link"}),
            ("a link names its class", {"name": "a", "type": "link_list"}),
            ("only references can be optional", {"name": "a", "type": "int32", "optional": True}),
            ("pointers are transient only", {"name": "a", "type": "pointer"}),
            ("no variable arrays of logicals",
             {"name": "a", "type": "logical", "count": "variable"}),
            ("a range needs a number", {"name": "a", "type": "string", "min": 1}),
            ("a range needs a number", {"name": "a", "type": "string", "max": 1}),
            ("a range needs a number", {"name": "a", "type": "logical", "max": 1}),
            ("a range needs a number", {"name": "a", "type": "tag", "min": 1}),
            ("storage word and transient flag disagree",
             {"name": "a", "type": "int32", "transient": True, "storage": "0x0"}),
            ("storage word and transient flag disagree",
             {"name": "a", "type": "int32", "storage": "0x1"}),
            ("held is compact or inline", {"name": "a", "type": "string", "held": "outside"}),
            ("only a single text says how it is held", {"name": "a", "type": "int32", "held": "inline"}),
            ("only a single text says how it is held",
             {"name": "a", "type": "string", "count": 2, "held": "compact"}),
            ("cold is true or false", {"name": "a", "type": "int32", "cold": "yes"}),
            ("an optional attribute has no member to lay out",
             {"name": "a", "type": "link", "class": "Orvik::OM::TaggedObject", "optional": True,
              "cold": True}),
        ]
        for fragment, attribute in cases:
            with self.subTest(attribute=attribute):
                self.assertRefused(fragment, stored_class("A", 1000, [attribute]))

    def test_accepted_neighbours_of_the_refusals(self):
        # Each refusal is narrow: the nearest legal description still loads.
        accepted = [
            {"name": "a", "type": "link", "class": "Orvik::OM::TaggedObject", "optional": True},
            {"name": "a", "type": "pointer", "transient": True},
            {"name": "a", "type": "logical", "count": 3},
            {"name": "a", "type": "int32", "min": 0, "max": 5},
            {"name": "a", "type": "int32", "transient": True, "storage": "0x1"},
            {"name": "a", "type": "string", "held": "inline"},
            {"name": "a", "type": "string", "count": 2},
        ]
        for attribute in accepted:
            with self.subTest(attribute=attribute):
                load(stored_class("A", 1000, [attribute]))

    def test_class_number_not_a_multiple_of_1000(self):
        for number in (1500, 999, 0, -1000, None, "1000"):
            with self.subTest(number=number):
                self.assertRefused("positive multiple of 1000", stored_class("A", number))

    def test_class_numbers_repeat_in_a_schema(self):
        self.assertRefused("class numbers repeat", stored_class("A", 2000), stored_class("B", 2000))

    def test_transient_classes_need_no_distinct_numbers(self):
        load(stored_class("A", 2000), transient_class("T"), transient_class("U"))


class NumberingTest(unittest.TestCase):
    def test_retired_ordinals_leave_numbers_unused(self):
        two = [{"name": "a", "type": "int32"}, {"name": "b", "type": "int32"}]
        for retired, expected in (([], [1001, 1002]), ([2], [1001, 1003]),
                                  ([1, 2, 3], [1004, 1005]), ([5], [1001, 1002])):
            with self.subTest(retired=retired):
                _, classes = load(stored_class("A", 1000, two, retired=retired))
                self.assertEqual(numbers(classes)["A"], (1000, expected))

    def test_transient_numbers_per_schema(self):
        # Registered 7000 before 2000: attributes follow class numbers, not registration order;
        # transient classes come after all of them, in registration order.
        transient = {"type": "int32", "transient": True}
        seven = stored_class("Seven", 7000, [{"name": "s", **transient}])
        two = stored_class("Two", 2000, [{"name": "x", **transient}, {"name": "p", "type": "int32"},
                                         {"name": "y", **transient}])
        _, classes = load(seven, transient_class("T"), two)
        self.assertEqual(numbers(classes), {
            "Seven": (7000, [0x80000002]),
            "T": (0x80000003, []),
            "Two": (2000, [0x80000000, 2002, 0x80000001]),
        })

    def test_transient_attributes_before_transient_classes(self):
        # The engine's own schema: every transient attribute is counted before the first
        # transient class, whatever class declares it.
        transient = {"type": "tag", "transient": True}
        section = stored_class("Section", 2000, [{"name": "m_continuationNote", **transient},
                                                 {"name": "m_cornerPoints", **transient}])
        ss_cell = stored_class("SsCell", 9000, [{"name": "m_updateSpreadsheetText", "type": "logical",
                                                 "transient": True}])
        root = stored_class("Root", 10000, [{"name": "current_section", **transient},
                                            {"name": "nav", "type": "int32", "transient": True}])
        session_root = transient_class("SessionRoot")
        node = transient_class("GeneralNode", [{"name": "data", "type": "int32"}])
        _, classes = load(section, ss_cell, root, session_root, node)
        self.assertEqual(numbers(classes), {
            "Section": (2000, [0x80000000, 0x80000001]),
            "SsCell": (9000, [0x80000002]),
            "Root": (10000, [0x80000003, 0x80000004]),
            "SessionRoot": (0x80000006, []),
            "GeneralNode": (0x80000007, [0x80000005]),
        })


class AbstractOperationTest(unittest.TestCase):
    def setUp(self):
        abstract = {"op": "span", "returns": "void",
                    "params": "const std::pair<int, int>& cells, double corner[3]",
                    "includes": ["utility/pair.hpp"]}
        _, self.classes = load(stored_class("A", 1000, abstract=[abstract]))

    def test_raiser_marks_every_parameter_unused(self):
        # Commas inside template arguments do not split a parameter.
        unit = gen.write_unit(self.classes[0])
        self.assertIn("void A::span([[maybe_unused]] const std::pair<int, int>& cells, "
                      "[[maybe_unused]] double corner[3]) {", unit)
        self.assertIn('"Attempt to invoke abstract method A::span on &%p of class %s"', unit)

    def test_headers_of_the_signature_come_before_the_classes(self):
        ids = gen.write_ids(self.classes)
        self.assertLess(ids.index('#include "utility/pair.hpp"'), ids.index("class A;"))


class OverrideTest(unittest.TestCase):
    def test_base_first_except_transfer_preparation_and_destruction(self):
        overrides = [{"op": op, "base": "Orvik::B"} for op in
                     ("check_validity", "prepare_for_xfer", "cascade_destroy", "cascade_post_load")]
        overrides.append({"op": "destroy"})
        _, classes = load(stored_class("A", 1000, overrides=overrides))
        unit = gen.write_unit(classes[0])
        cases = [
            ("check_validity", "Orvik::B::check_validity();", "implement_check_validity();"),
            ("prepare_for_xfer", "implement_prepare_for_xfer();", "Orvik::B::prepare_for_xfer();"),
            ("cascade_destroy", "implement_destroy();", "Orvik::B::cascade_destroy();"),
            ("cascade_post_load", "Orvik::B::cascade_post_load();", "implement_post_load();"),
        ]
        for op, first, second in cases:
            with self.subTest(op=op):
                body = unit[unit.index(f"void A::{op}() {{"):]
                body = body[:body.index("}\n")]
                self.assertLess(body.index(first), body.index(second))
        self.assertIn("void A::destroy() { cascade_destroy(); }", unit)

    def test_drawing_listing_and_notification_operations(self):
        ops = ("annotation_info", "render", "ask_box", "notify_on_update")
        _, classes = load(stored_class("A", 1000, overrides=[{"op": op, "base": "Orvik::B"} for op in ops]))
        unit, fragment = gen.write_unit(classes[0]), gen.write_fragment(classes[0])
        cases = [
            # declaration, the base's call, the own part's call, what is answered
            ("void annotation_info(ANNOT_INFO_data_t* data) override;",
             "Orvik::B::annotation_info(data);", "implement_annotation_info(data);", None),
            ("void render(void* annotationData, void* draftData, Tag occurrence, bool rubberBand, "
             "int rubberBandMethod, bool* drawn) override;",
             "Orvik::B::render(annotationData, draftData, occurrence, rubberBand, rubberBandMethod, drawn);",
             "implement_render(annotationData, draftData, occurrence, rubberBand, rubberBandMethod, drawn);", None),
            ("bool ask_box(double corners[12]) const override;",
             "Orvik::B::ask_box(corners);", "implement_ask_box(corners);", "return own || inherited;"),
            ("bool notify_on_update(std::uint32_t changedFlags) const override;",
             "Orvik::B::notify_on_update(changedFlags);", "implement_notify_on_update(changedFlags);",
             "return own || inherited;"),
        ]
        for declaration, base, own, answer in cases:
            op = declaration.split("(")[0].split()[-1]
            with self.subTest(op=op):
                self.assertIn(declaration, fragment)
                body = unit[unit.index(f" A::{op}("):]
                body = body[:body.index("}\n")]
                self.assertLess(body.index(base), body.index(own))
                if answer:
                    self.assertIn(answer, body)


def public_and_private(fragment):
    """The fragment's public part (up to protected:) and its private part."""
    public = fragment[fragment.index("public:\n"):fragment.index("\nprotected:\n")]
    return public, fragment[fragment.index("\nprivate:\n"):]


class NamedAccessorTest(unittest.TestCase):
    ARRAY = {"name": "m_methods", "type": "int32", "count": "variable"}
    LINK = {"name": "m_origin", "type": "link", "class": "Orvik::OM::TaggedObject"}
    FLAG = {"name": "m_shown", "type": "int32"}

    def fragment(self, attributes, accessors):
        _, classes = load(stored_class("A", 1000, attributes, accessors=accessors))
        return gen.write_fragment(classes[0])

    TAGS = {"name": "m_tags", "type": "tag", "count": "variable", "transient": True}
    POINT = {"name": "m_at", "type": "real8", "count": 3}

    def test_array_styles(self):
        # Lengths are set through the object manager, so undo and the reverse index follow.
        cases = [
            (self.ARRAY, "indexed", ["int GetLengthMethods() const",
                                     "std::int32_t GetMethods(int index) const { return att_m_methods(index); }",
                                     "void SetLengthMethods(int length) { OM_vset_array_length(this, m_methodsAttId, length); }",
                                     "void SetMethods(int index, std::int32_t value) { store_m_methods(index, value); }"]),
            (self.ARRAY, None, ["int GetNumberOfMethodss() const",
                                "std::int32_t GetNthMethods(int index) const",
                                "void SetNumberOfMethodss(int length) { OM_vset_array_length(",
                                "void SetNthMethods(int index, std::int32_t value)"]),
            (dict(self.TAGS, name="m_methods"), "counted",
             ["int GetMethodsCount() const", "Tag GetMethods(int index) const",
              "void SetMethodsCount(int length) { OM_vset_array_length(this, m_methodsAttId, length); }",
              "void SetMethods(int index, Tag value) { store_m_methods(index, value); }"]),
        ]
        for attribute, style, lines in cases:
            accessor = {"attribute": "m_methods", "name": "Methods"}
            if style:
                accessor["style"] = style
            public, _ = public_and_private(self.fragment([attribute], [accessor]))
            for line in lines:
                with self.subTest(style=style, line=line):
                    self.assertIn(line, public)
            if style:
                self.assertNotIn("GetNth", public)

    def test_single_value_forms(self):
        cases = [
            (self.POINT, {"name": "At"},
             ["Orvik::Math::Point3 GetAt() const { return {m_at[0], m_at[1], m_at[2]}; }",
              "void SetAt(const Orvik::Math::Point3& value) { store_m_at({value.x, value.y, value.z}); }"], []),
            (self.FLAG, {"name": "shown", "getter": "ask_"},
             ["std::int32_t ask_shown() const", "void set_shown(std::int32_t value)"], ["Getshown", "Setshown"]),
            (self.FLAG, {"name": "Shown", "setter": None}, ["std::int32_t GetShown() const"], ["SetShown"]),
            (self.FLAG, {"name": "IsShown"}, ["std::int32_t GetIsShown() const"], []),
            (self.FLAG, {"name": "IsShown", "getter": "Is"}, ["std::int32_t IsShown() const"], ["IsIsShown"]),
            (dict(self.LINK, name="m_shown"), {"name": "Shown", "getter": None},
             ["void SetShown(Tag value)"], ["GetShown"]),
        ]
        for attribute, accessor, present, absent in cases:
            attribute = dict(attribute)
            accessor = dict(accessor, attribute=attribute["name"])
            public, _ = public_and_private(self.fragment([attribute], [accessor]))
            with self.subTest(accessor=accessor):
                for line in present:
                    self.assertIn(line, public)
                for name in absent:
                    self.assertNotIn(name, public)

    def test_accessor_refusals(self):
        cases = [
            ("no plain array", self.FLAG, {"style": "indexed"}),
            ("unknown style", self.ARRAY, {"style": "sideways"}),
            ("fixed arrays other than points", {"name": "m_shown", "type": "int32", "count": 2}, {}),
        ]
        for fragment, attribute, extra in cases:
            with self.subTest(fragment=fragment):
                with self.assertRaises(gen.DescriptionError) as caught:
                    self.fragment([dict(attribute, name="m_shown")],
                                  [dict({"attribute": "m_shown", "name": "Shown"}, **extra)])
                self.assertIn(fragment, str(caught.exception))

    def test_point_and_counted_styles(self):
        point = {"name": "m_origin", "type": "real8", "count": 3}
        tags = {"name": "m_tags", "type": "tag", "count": "variable"}
        public, _ = public_and_private(self.fragment(
            [point, tags], [{"attribute": "m_origin", "name": "Origin", "style": "point"},
                            {"attribute": "m_tags", "name": "Tag", "style": "counted"}]))
        for line in ("Orvik::Math::Point3 GetOrigin() const { return {m_origin[0], m_origin[1], m_origin[2]}; }",
                     "void SetOrigin(const Orvik::Math::Point3& value) { store_m_origin({value.x, value.y, value.z}); }",
                     "int GetTagCount() const { return static_cast<int>(m_tags.size()); }",
                     "void SetTagCount(int length) { OM_vset_array_length(this, m_tagsAttId, length); }",
                     "Tag GetTag(int index) const { return att_m_tags(index); }",
                     "void SetTag(int index, Tag value) { store_m_tags(index, value); }"):
            with self.subTest(line=line):
                self.assertIn(line, public)

    def test_point_and_counted_styles_refuse_other_attributes(self):
        cases = [("point", {"name": "m_a", "type": "real8", "count": 2}, "no three doubles"),
                 ("point", {"name": "m_a", "type": "real4", "count": 3}, "no three doubles"),
                 ("counted", {"name": "m_a", "type": "int32", "count": "variable"}, "no reference array"),
                 ("counted", {"name": "m_a", "type": "tag"}, "no reference array")]
        for style, attribute, message in cases:
            with self.subTest(style=style, attribute=attribute):
                with self.assertRaises(gen.DescriptionError) as caught:
                    self.fragment([attribute], [{"attribute": "m_a", "name": "A", "style": style}])
                self.assertIn(message, str(caught.exception))

    def test_private_setters_sit_under_private_and_getters_stay_public(self):
        public, private = public_and_private(self.fragment(
            [self.LINK, self.ARRAY, self.FLAG],
            [{"attribute": "m_origin", "name": "Origin", "private": True},
             {"attribute": "m_methods", "name": "Methods", "style": "indexed", "private": True},
             {"attribute": "m_shown", "name": "Shown"}]))
        cases = [
            ("Tag GetOrigin() const", True),
            ("void SetOrigin(Tag value)", False),
            ("int GetLengthMethods() const", True),
            ("GetMethods(int index) const", True),
            ("void SetLengthMethods(int length)", False),
            ("void SetMethods(int index, ", False),
            ("GetShown() const", True),
            ("void SetShown(", True),  # an accessor not marked private keeps its setter public
        ]
        for line, is_public in cases:
            with self.subTest(line=line):
                self.assertIn(line, public if is_public else private)
                self.assertNotIn(line, private if is_public else public)



class HeldTextTest(unittest.TestCase):
    def test_single_texts_are_compact_unless_kept_inline(self):
        # The accessor answers a string either way; the table tells the object manager which
        # member it reads at the offset.
        cases = [
            ({}, "Orvik::OM::CompactText m_text{};", "return m_text.Get();", "Orvik::OM::HELD_COMPACT_TEXT"),
            ({"held": "compact"}, "Orvik::OM::CompactText m_text{};", "return m_text.Get();",
             "Orvik::OM::HELD_COMPACT_TEXT"),
            ({"held": "inline"}, "std::string m_text{};", "return m_text; }", "0x10000200u, 0,"),
            ({"count": 2}, "std::array<std::string, 2> m_text{};", "return m_text; }", "0x10000200u, 0,"),
        ]
        for extra, member, getter, held in cases:
            attribute = dict({"name": "m_text", "type": "string"}, **extra)
            accessor = {"attribute": "m_text", "name": "Text"}
            _, classes = load(stored_class("A", 1000, [attribute], accessors=[] if "count" in extra else [accessor]))
            fragment, unit = gen.write_fragment(classes[0]), gen.write_unit(classes[0])
            with self.subTest(extra=extra):
                self.assertIn(member, fragment)
                self.assertIn(getter, fragment)
                self.assertIn(held, unit)
                if "count" not in extra:
                    self.assertIn("Orvik::UString A::GetText() const { return Orvik::UString(att_m_text()); }", unit)

    def test_members_cold_first_then_widest_first_in_each_group(self):
        # The members' order is the memory layout only: the attribute table keeps the described
        # order, which the part files follow.
        attributes = [{"name": "m_flag", "type": "logical"},
                      {"name": "m_count", "type": "int32", "cold": True},
                      {"name": "m_text", "type": "string"},
                      {"name": "m_note", "type": "string", "cold": True},
                      {"name": "m_small", "type": "int16", "cold": False},
                      {"name": "m_size", "type": "real8"}]
        _, classes = load(stored_class("A", 1000, attributes))
        fragment = gen.write_fragment(classes[0])
        members = fragment[fragment.index("\nprotected:\n"):fragment.index("\nprivate:\n")]
        order = [line.split()[-1].rstrip("{};") for line in members.splitlines()[2:] if line]
        self.assertEqual(order, ["m_note", "m_count", "m_text", "m_size", "m_small", "m_flag"])
        unit = gen.write_unit(classes[0])
        positions = [unit.index(f"offsetof(A, {a['name']})") for a in attributes]
        self.assertEqual(positions, sorted(positions))


class ExportTest(unittest.TestCase):
    def test_create_callbacks_are_exported_unless_the_class_is_kept_inside(self):
        _, classes = load(stored_class("A", 1000), stored_class("B", 2000, exported=False))
        ids = gen.write_ids(classes)
        for cls, exported in zip(classes, (True, False)):
            unit, fragment = gen.write_unit(cls), gen.write_fragment(cls)
            callback = f"Orvik::OM::Object* Create{cls.short}Callback(void* memory, int value, void* pointer)"
            anonymous = unit[unit.index("namespace {"):unit.index("}  // namespace\n")]
            with self.subTest(cls=cls.short):
                self.assertIn(callback, unit)
                self.assertEqual(callback in anonymous, not exported)
                self.assertEqual(callback + ";" in ids, exported)
                self.assertEqual("ThisClassId" in fragment, exported)
                self.assertEqual("ThisClassId" in unit, exported)
                # The class identifier itself is always there: the registrant writes it.
                self.assertIn(f"extern Orvik::OM::ClassId {cls.short}ClassId;", ids)

    def test_array_limits_go_to_the_registry_and_the_entries_keep_minus_one(self):
        limited = {"name": "m", "type": "byte", "count": "variable", "max_count": 8}
        _, classes = load(stored_class("A", 1000, [limited, {"name": "n", "type": "byte", "count": "variable"}]))
        unit = gen.write_unit(classes[0])
        self.assertEqual(unit.count("{-1, -1}, 100"), 2)
        register = unit[unit.index("A::Register() {"):]
        register = register[:register.index("\n}\n")]
        self.assertIn("auto* registrant = new Orvik::OM::ClassRegistrant(", register)
        self.assertIn("Orvik::OM::Registry::LimitLength(mAttId, 8);", register)
        self.assertNotIn("nAttId", register)
        self.assertTrue(register.endswith("return registrant;"))

    def test_a_class_kept_inside_keeps_its_factory_inside(self):
        factory = [{"name": "object", "params": ["Tag owner"], "init": "init_object"}]
        _, classes = load(stored_class("A", 1000, factories=factory),
                          stored_class("B", 2000, factories=factory, exported=False))
        ids = gen.write_ids(classes)
        self.assertIn("class AFactory {", ids)
        self.assertIn('class [[gnu::visibility("hidden")]] BFactory {', ids)

    def test_tag_lookup_checks_the_class_when_checking_is_on(self):
        _, classes = load(stored_class("A", 1000))
        unit = gen.write_unit(classes[0])
        body = unit[unit.index("A* A::TaggedObjectFromTag(Tag tag) {"):]
        order = ["tag == NULL_TAG", "MACH__checking_level > 0) OM_check_tag_class(tag, AClassId)",
                 "TAG_ask_pointer_of_tag(tag)", "ThrowDeletedTagError", "IsSubClass", "ThrowBadObjectError"]
        positions = [body.index(step) for step in order]
        self.assertEqual(positions, sorted(positions))


class DescriptionCheckTest(unittest.TestCase):
    def assertRefused(self, fragment, *classes):
        with self.assertRaises(gen.DescriptionError) as caught:
            load(*classes)
        self.assertIn(fragment, str(caught.exception))

    def test_storage_words_must_fit_the_kind(self):
        cases = [
            ("0x8000 marks exactly the optional", {"name": "a", "type": "link", "class": "X", "storage": "0xc000"}),
            ("0x10000000 marks exactly the strings", {"name": "a", "type": "string", "storage": "0x200"}),
            ("0x10000000 marks exactly the strings", {"name": "a", "type": "int32", "storage": "0x10000000"}),
            ("0x200 is for variable-length", {"name": "a", "type": "int32", "storage": "0x200"}),
            ("carry 0x200", {"name": "a", "type": "int32", "count": "variable", "storage": "0x0"}),
            ("0x4000 is for references", {"name": "a", "type": "int32", "storage": "0x4000"}),
            ("0x10000 is for arrays of sub-objects", {"name": "a", "type": "link", "class": "X", "storage": "0x14000"}),
        ]
        for fragment, attribute in cases:
            with self.subTest(attribute=attribute):
                self.assertRefused(fragment, stored_class("A", 1000, [attribute]))
        # The old client object's reference without 0x4000, and an optional link list without 0x200.
        load(stored_class("A", 1000, [{"name": "a", "type": "link", "class": "X", "storage": "0x1000000"},
                                      {"name": "b", "type": "link_list", "class": "X", "optional": True,
                                       "storage": "0x440c000"}]))

    def test_units_of_reals(self):
        real = {"name": "w", "type": "real4"}
        table = stored_class("TABNOT_row", 1000, [real])
        self.assertRefused("carries a unit", table)
        load(dict(table, attributes=[dict(real, unit="length")]))
        builder = dict(transient_class("Table::TableStyleBuilder", [dict(real, unit="none")]))
        self.assertRefused("carry no unit", builder)

    def test_aliases_follow_the_schema(self):
        self.assertRefused("the class of this schema has []", stored_class("A", 1000, aliases=["A"]))
        load(stored_class("A", 1000))

    def test_stated_transient_numbers_are_checked(self):
        attribute = {"name": "t", "type": "int32", "transient": True}
        load(stored_class("A", 1000, [dict(attribute, number="0x80000000")]),
             dict(transient_class("B"), number="0x80000001"))
        self.assertRefused("states number 0x80000001, its place gives 0x80000000",
                           stored_class("A", 1000, [dict(attribute, number="0x80000001")]))
        self.assertRefused("class states number 0x80000000",
                           dict(transient_class("B"), number="0x80000000"),
                           stored_class("A", 1000, [attribute]))

if __name__ == "__main__":
    unittest.main()
