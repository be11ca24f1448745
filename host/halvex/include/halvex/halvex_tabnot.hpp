#pragma once
// The spreadsheet library's bridge for table cells, offered under the library name "halvex" and
// kHalvexTabnotTypeName through Orvik::System::LibraryCallbackRegistrant. The stand-in installs
// it at the start of every session; tests remove it to see the library missing.
#include <cstdint>
#include <string>
#include <vector>

#include "zentrak/tag.hpp"
#include "zentrak/text.hpp"

namespace Orvik::Halvex {

inline constexpr const char* kHalvexLibraryName = "halvex";
inline constexpr const char* kHalvexTabnotTypeName = "Orvik::Halvex::IHalvexTabnot";

inline constexpr int HALVEX_ERR_NOT_OPEN = 670101;        // no spreadsheet is open
inline constexpr int HALVEX_ERR_OTHER_OPEN = 670102;      // another spreadsheet is open
inline constexpr int HALVEX_ERR_NO_SPREADSHEET = 670103;  // the handle names no spreadsheet
inline constexpr int HALVEX_ERR_INJECTED = 670199;        // a call made to fail by a test

// What a read gives of a cell's style: font style 1 regular, 2 bold, 3 italic, 4 both; text
// effect 2 struck through.
struct HalvexCellStyle {
    int font_style = 1;
    int text_effect = 0;
};

class IHalvexTabnot {
public:
    virtual ~IHalvexTabnot() = default;
    // True only when this call opened the spreadsheet; one is open at a time. A null handle makes
    // a private spreadsheet "TABNOT_SPREADSHEET<n>" in the work part and hands it out.
    virtual bool Open(Tag* spreadsheet, int, int, int) = 0;
    // A new text: the open spreadsheet's cell as shown by its format and precision.
    virtual TEXT_s* Read(int sheet, int row, int col, HalvexCellStyle* style) = 0;
    // A formula-flagged text becomes a formula; the parametric references "<Xw.p@name>" and
    // "<Wobject@title>" become the formulas they mirror.
    virtual void Write(int sheet, int row, int col, int format, int precision, bool isFormula,
                       const TEXT_s* text) = 0;
    // Recalculates when something changed.
    virtual void Close(bool changed) = 0;
    // No table cell shows the spreadsheet any more.
    virtual void Release(Tag spreadsheet) = 0;
    // Write, for loading a whole table.
    virtual void Put(int sheet, int row, int col, int format, int precision, bool isFormula,
                     const TEXT_s* text) = 0;
    // Whether the spreadsheet is the one open.
    virtual bool OpenTest(Tag spreadsheet) = 0;
};

// --- The stand-in's record of what it was asked, for tests ------------------------------------

enum class HalvexOp { Open, Read, Write, Close, Release, Put, OpenTest };

struct HalvexCall {
    HalvexOp op;
    Tag spreadsheet = NULL_TAG;  // open, release, open test: the handle; others the open one
    int sheet = 0, row = 0, col = 0;
    bool flag = false;  // open and open test: the answer; write, put: formula; close: changed
    std::string text;   // write, put: as given; read: as answered
};

const std::vector<HalvexCall>& HALVEX_calls_for_test();
void HALVEX_clear_calls_for_test();
// From now on the nth call (from 1) of the operation raises HALVEX_ERR_INJECTED; 0 switches off.
void HALVEX_raise_on_call_for_test(HalvexOp op, int nth);
// The spreadsheet now open; 0 when none.
Tag HALVEX_ask_open_spreadsheet();
// Installed again by a session reset.
void HALVEX_install();
void HALVEX_remove();

}  // namespace Orvik::Halvex
