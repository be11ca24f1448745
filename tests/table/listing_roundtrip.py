"""Reads table listings back as their readers would and compares them with what the cells hold.

Usage: listing_roundtrip.py DIR. DIR holds expected.json, list.csv, list.tsv and list.html. Exits
with 0 when every listing reads back as expected, else prints the first difference and exits 1.
"""
import csv
import html.parser
import json
import sys


def expected_records(rows):
    records = []
    for row in rows:
        lines = [text.split("\n") for text in row]
        for k in range(max(len(cell) for cell in lines)):
            records.append([cell[k] if k < len(cell) else "" for cell in lines] + [""])
    return records


def read_separated(path, encoding, **options):
    with open(path, newline="", encoding=encoding) as handle:
        return [record for record in csv.reader(handle, **options)]


class Cells(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell, self.text = [], None, None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append({"bgcolor": dict(attrs).get("bgcolor"), "tds": []})
        elif tag == "td":
            self.cell = {name: value for name, value in attrs if name != ","}
            self.text = ""
        elif tag == "br" and self.cell is not None:
            self.cell["text"] = self.text
            self.text = None
        elif self.cell is not None:
            raise AssertionError(f"an element <{tag}> inside a cell")

    def handle_endtag(self, tag):
        if tag == "td":
            self.rows[-1]["tds"].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.text is not None:
            self.text += data


def main(directory):
    with open(f"{directory}/expected.json", encoding="utf-8") as handle:
        expected = json.load(handle)
    encoding = expected["encoding"]
    records = expected_records(expected["rows"])
    got = read_separated(f"{directory}/list.csv", encoding, skipinitialspace=True)
    if got != records:
        print("CSV:", got, "expected", records)
        return 1
    got = read_separated(f"{directory}/list.tsv", encoding, delimiter="\t")
    if got != records:
        print("TSV:", got, "expected", records)
        return 1
    parser = Cells()
    with open(f"{directory}/list.html", newline="", encoding=encoding) as handle:
        parser.feed(handle.read())
    prefix = "\n" + " " * 16
    for row in parser.rows:
        for cell in row["tds"]:
            if not cell.get("text", "").startswith(prefix):
                print("HTML cell text without its indent:", cell)
                return 1
            cell["text"] = cell["text"][len(prefix):]
    if parser.rows != expected["html"]:
        print("HTML:", parser.rows, "expected", expected["html"])
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
