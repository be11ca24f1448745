"""What tools/journal_gen.py makes of the automation descriptions: owners, print functions and the
load-time order, and the descriptions it refuses; on copies of the real descriptions."""
import json
import pathlib
import shutil
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import automation_gen  # noqa: E402
import journal_gen  # noqa: E402


class JournalGenTest(unittest.TestCase):
    def outputs(self, change=None):
        """The generator's files from the real descriptions, `change` applied to them first."""
        with tempfile.TemporaryDirectory() as tmp:
            directory = pathlib.Path(tmp) / "schema" / "automation"
            directory.mkdir(parents=True)
            for path in automation_gen.AUTOMATION_DIR.glob("*.json"):
                shutil.copy(path, directory / path.name)
            if change:
                for name, edit in change.items():
                    path = directory / f"{name}.json"
                    raw = json.loads(path.read_text())
                    edit(raw)
                    path.write_text(json.dumps(raw))
            real_load = automation_gen.load
            with mock.patch.object(automation_gen, "load", lambda: real_load(directory)), \
                    mock.patch.object(automation_gen, "ROOT", pathlib.Path(tmp)):
                return journal_gen.outputs()

    def test_owners_print_functions_and_the_load_order(self):
        files = self.outputs()
        owners = sorted(n for n in files if n.endswith("PropertyOwner.cpp"))
        self.assertEqual(len(owners), 8)
        self.assertEqual(owners[0], "Annotations_CalloutGroupBuilderPropertyOwner.cpp")
        self.assertNotIn("Annotations_TableCollectionPropertyOwner.cpp", owners)
        registrations = files["ja_annotations_registrations.cpp"]
        order = [line.split('"')[1] for line in registrations.splitlines()
                 if "FileInitializer file" in line]
        self.assertEqual(order[:4], ["Annotations.CalloutGroupBuilder", "Annotations.TableCellStyleBuilder",
                                     "Annotations.TableCollection", "Annotations.Table"])
        self.assertEqual(len(order), 10)
        # A creator-method name comes right before its class's initialisers; owners come first.
        creator = registrations.index('"CreateTableSectionBuilder"')
        self.assertLess(registrations.index("fileTable{"), creator)
        self.assertLess(creator, registrations.index("fileTableSectionBuilder{"))
        self.assertLess(registrations.index("ownerTabularNoteStyleBuilder"),
                        registrations.index("fileCalloutGroupBuilder{"))
        self.assertNotIn("classTableSection{", registrations)  # no interface, file initialiser alone
        cell = files["Annotations_TableCellStyleBuilderPropertyOwner.cpp"]
        self.assertIn('{"IsAFormula", "is_a_formula", OwnedKind::Logical', cell)
        self.assertIn('{"Url", nullptr, OwnedKind::Text', cell)
        self.assertNotIn("FitMethods", cell)
        self.assertIn('std::monostate{}, nullptr, {}, "Annotations.TableStyleBuilder"',
                      files["Annotations_TableSectionBuilderPropertyOwner.cpp"])
        printed = files["ja_annotations_table_cell_style_builder_jam_print.cpp"]
        self.assertEqual(printed.count('"incrementValue"'), 2)

    def test_refusals(self):
        cases = {
            "share a load_order": {"Table": lambda raw: raw.update(load_order=2)},
            "pointer property Width has no pointer getter":
                {"TableSectionBuilder": lambda raw: raw["pointer_properties"].append("Width")},
            "one interface at most":
                {"TableCellStyleBuilder": lambda raw: raw["interfaces"].append("Other")},
            "an owned class is registered at load": {"Table": lambda raw: raw.pop("load_order")},
            "print: no getter GetWidth":
                {"TableSectionBuilder": lambda raw: raw["print"]["properties"].append(["GetWidth", "w"])},
        }
        for message, change in cases.items():
            with self.subTest(message):
                with self.assertRaises(automation_gen.DescriptionError) as raised:
                    self.outputs(change)
                self.assertIn(message, str(raised.exception))


if __name__ == "__main__":
    unittest.main()
