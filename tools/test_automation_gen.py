"""Tests of the automation generator on classes described here."""
import unittest

import automation_gen

SOURCE = automation_gen.AUTOMATION_DIR / "Test.json"


def describe(**overrides):
    raw = {"class": "Annotations.Grouping", "superclass": "Builder", "interface_id": "0x1",
           "object": {"kind": "tag"}, "export_prefix": "XJA_GROUPING_",
           "classes": ["Annotations.IdSymbol",
                       {"name": "SelectDisplayableObjectList", "template": "SelectObjectList",
                        "parameter": "DisplayableObject"}],
           "operations": [
               {"method": "GetGroupSymbols", "export": "get_group_symbols",
                "parameters": [{"result": True, "kind": "tag_array", "journal": "symbols",
                                "class": "Annotations.IdSymbol"}],
                "implementation": "Get"},
               {"method": "SetGroupSymbols", "export": "set_group_symbols",
                "parameters": [{"kind": "tag_array", "journal": "symbols",
                                "class": "Annotations.IdSymbol"}],
                "implementation": "Set"},
               {"property": "SelectCallout", "get": "get_select_callout", "kind": "pointer",
                "class": "SelectDisplayableObjectList", "cpp": "List",
                "template_class": "SelectDisplayableObjectList", "journal": "selectcallout",
                "get_implementation": "Select"},
           ]}
    raw.update(overrides)
    return automation_gen.AutomationClass(SOURCE, raw, {})


class TagArraysAndTemplates(unittest.TestCase):
    def test_tag_arrays_are_recorded_and_replayed_with_their_class(self):
        cls = describe()
        unit = automation_gen.write_unit(cls, {cls.name: cls})
        self.assertIn('JAM_result_tag_array(unit.LookedUp(std::size_t{0}), symbols_count, symbols, '
                      '"symbols", 0);', unit)
        self.assertIn('JAM_in_tag_array(unit.LookedUp(std::size_t{0}), symbols_count, symbols, '
                      '"symbols");', unit)
        self.assertIn("const auto symbols = call.InTagArray(0);", unit)
        self.assertIn("call.ResultArrayCount(0), call.ResultTagArray(0)", unit)

    def test_a_template_result_is_associated_after_the_implementation(self):
        cls = describe()
        unit = automation_gen.write_unit(cls, {cls.name: cls})
        body = unit[unit.index("int JournalledGetSelectCallout"):]
        self.assertLess(body.index("ImplementGetSelectCallout("),
                        body.index("JAM_AssociateTemplateTypeClass(*selectcallout, "
                                   "unit.LookedUp(std::size_t{1}));"))
        self.assertLess(body.index("JAM_AssociateTemplateTypeClass"), body.index("JAM_end_call"))
        self.assertIn('{"SelectDisplayableObjectList", "SelectObjectList", "DisplayableObject"}', unit)

    def test_interface_order_follows_the_rows(self):
        cls = describe()
        self.assertEqual([op.op_name for op in cls.operations],
                         ["GetGroupSymbols", "SetGroupSymbols", "GetSelectCallout"])
        header = automation_gen.write_header(cls)
        self.assertLess(header.index("GetGroupSymbols"), header.index("SetGroupSymbols"))


class RefusedDescriptions(unittest.TestCase):
    def test_faults_of_a_description_name_it(self):
        cases = {
            "class not looked up": {"classes": []},
            "journal name in capitals": {"operations": [
                {"method": "M", "export": "m", "implementation": "I",
                 "parameters": [{"kind": "int", "journal": "Count"}]}]},
            "method without implementation": {"operations": [
                {"method": "M", "export": "m", "parameters": []}]},
            "operations without an interface": {"interface_id": None},
            "unknown lock": {"operations": [
                {"property": "P", "get": "g", "set": "s", "kind": "int", "journal": "p",
                 "get_implementation": "G", "set_implementation": "S", "lock": "X"}]},
        }
        for name, overrides in cases.items():
            with self.subTest(name), self.assertRaises(automation_gen.DescriptionError) as raised:
                describe(**overrides)
            self.assertIn("Test.json", str(raised.exception))

    def test_journal_identifier_keeps_its_capital(self):
        describe(operations=[{"method": "FindObject", "export": "find_object",
                              "implementation": "F",
                              "parameters": [{"kind": "text", "journal": "journalIdentifier"}]}])


if __name__ == "__main__":
    unittest.main()
