#pragma once
// The demo's table data: a title, the columns (name, width, format, fit methods) and the rows of
// values, read from the text format examples/README.md describes.
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Demo {

struct Column {
    std::string name;
    double width = 0.0;  // millimetres
    int format = 1;      // TABNOT_format_t
    int precision = 0;
    std::string fit;  // fit-method keywords, blank separated, in the order they are tried
};

// A cell of the data by its place.
struct Reference {
    int column = 0;  // from 0
    int row = 0;     // from 0
};

struct Row {
    int line = 0;  // where the row stands in its file
    std::vector<std::string> values;
};

struct Data {
    std::string title;
    std::vector<Column> columns;
    std::vector<Row> rows;
};

// A value starting with "=" is a formula; its cell addresses are a column letter and a row
// number from 1 (C2 is the third column of the second row).
bool IsFormula(const std::string& value);
// The addresses of a formula, in the order they appear.
std::vector<Reference> ReferencesOf(const std::string& formula);
// The formula's first word that is neither a number nor a cell address; empty when none is.
std::string FirstNonAddressOf(const std::string& formula);
// The name a cell takes as an expression of the part: its address.
std::string AddressOf(const Reference& cell);

// What is wrong with a file, as one line: "<source>:<line>: <what>", or "<source>: <what>" when
// no line is to blame.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Source names the input in messages.
Data ReadData(std::istream& in, const std::string& source);
Data ReadDataFile(const std::string& path);

}  // namespace Demo
