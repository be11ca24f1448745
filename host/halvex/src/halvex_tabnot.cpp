/*
 * Serves table cells through a single Bridge object that works on XS_spreadsheet, with the open
 * handle, the call log and the failure counters held in one State. Each Bridge operation first
 * passes Enter, where a test can make it fail before it is logged or has any effect. Read, Write
 * and Put act on the spreadsheet that Open made current, so they raise when none is open; Close
 * and Release give it up. The bridge is installed at load and again by each session reset, which
 * also starts State afresh.
 */
#include "halvex/halvex_tabnot.hpp"

#include <array>
#include <cstddef>
#include <string_view>

#include "hostrel/part.hpp"
#include "yarrowby/spreadsheet.hpp"
#include "zentrak/error.hpp"
#include "zentrak/loader.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"
#include "zentrak/user_name.hpp"

namespace Orvik::Halvex {

namespace {

// Must equal the number of HalvexOp values, because the enum value indexes the arrays below: Open
// is 0 and OpenTest is 6, so 7 slots.
constexpr std::size_t kOps = 7;

struct State {
    Tag open = NULL_TAG;
    std::vector<HalvexCall> calls;
    // For each operation, the number of the call that fails; 0 means none does.
    std::array<int, kOps> failAt{};
    std::array<int, kOps> counted{};
};
State& S() {
    static State state;
    return state;
}

// Counts the call, then raises only on an exact match. With failAt at 2 for Read, the first read
// passes, the second raises and the third passes again.
void Enter(HalvexOp op) {
    const auto i = static_cast<std::size_t>(op);
    ++S().counted[i];
    if (S().failAt[i] != 0 && S().counted[i] == S().failAt[i])
        GM_RAISE(HALVEX_ERR_INJECTED, "halvex call %d failed", static_cast<int>(op));
}

// A null tag, a deleted object and an object of another class all raise the same error.
// OpenSpreadsheet comes through here on each use, so a spreadsheet deleted while open is noticed
// at the next cell access.
XS_spreadsheet* Spreadsheet(Tag tag) {
    auto* sheet =
        tag == NULL_TAG ? nullptr : dynamic_cast<XS_spreadsheet*>(TAG_ask_pointer_of_tag(tag));
    if (!sheet)
        GM_RAISE(HALVEX_ERR_NO_SPREADSHEET, "no spreadsheet %u", static_cast<unsigned>(tag));
    return sheet;
}

XS_spreadsheet* OpenSpreadsheet() {
    if (S().open == NULL_TAG) GM_RAISE(HALVEX_ERR_NOT_OPEN, "no spreadsheet is open");
    return Spreadsheet(S().open);
}

Tag MakePrivate() {
    const Tag part = CONTEXT_ask_work_part();
    // Takes the first free number: if names 1 and 2 are in use, the new spreadsheet gets 3.
    for (int n = 1;; ++n) {
        const std::string name = "TABNOT_SPREADSHEET" + std::to_string(n);
        if (OM::UserObjectName::Find(UString(name)).empty())
            return XS_create_spreadsheet(part, name.c_str());
    }
}

// The formula a parametric reference stands for, or the text as it is.
std::string Mirror(std::string_view text, bool isFormula) {
    // References are converted whether or not the text is flagged as a formula. For "<Xw.p@len>"
    // the '@' is at 5, left is "w.p" and right is "len", giving =EXPRVAL("len"). "<W@title>" has
    // an empty left, which becomes PART.
    if (text.size() > 3 && text.front() == '<' && text.back() == '>') {
        const std::size_t at = text.find('@');
        const char kind = text[1];
        // The first '>' must be the last character, so text holding several bracketed pieces is
        // not taken for one reference.
        if (at != std::string_view::npos && text.find('>') == text.size() - 1) {
            const std::string_view left = text.substr(2, at - 2);
            std::string right(text.substr(at + 1, text.size() - at - 2));
            if (kind == 'X' || kind == 'x') {
                // A quote inside the name would end the formula's string literal early.
                std::erase(right, '"');
                return "=EXPRVAL(\"" + right + "\")";
            }
            if (kind == 'W' || kind == 'w')
                return "=ZTATTR(\"" + std::string(left.empty() ? "PART" : left) + "\",\"" + right +
                       "\")";
        }
    }
    // The equals sign is added only when missing: A1+B1 becomes =A1+B1, while =A1 stays as it is.
    if (isFormula && !text.starts_with('=')) return "=" + std::string(text);
    return std::string(text);
}

class Bridge final : public IHalvexTabnot {
public:
    bool Open(Tag* spreadsheet, int, int, int) override {
        Enter(HalvexOp::Open);
        // A private spreadsheet is made only when nothing is open. With another one open, a null
        // handle stays null and the next line raises, so no unused spreadsheet is created.
        if (*spreadsheet == NULL_TAG && S().open == NULL_TAG) *spreadsheet = MakePrivate();
        // Called only for its check; the handle must name a spreadsheet before it can become the
        // open one.
        Spreadsheet(*spreadsheet);
        bool opened = false;
        if (S().open == NULL_TAG) {
            S().open = *spreadsheet;
            // Reopening the spreadsheet that is already open succeeds but answers false, so only
            // the call that really opened it sees true.
            opened = true;
        } else if (S().open != *spreadsheet) {
            GM_RAISE(HALVEX_ERR_OTHER_OPEN, "spreadsheet %u is open",
                     static_cast<unsigned>(S().open));
        }
        S().calls.push_back({HalvexOp::Open, *spreadsheet, 0, 0, 0, opened, {}});
        return opened;
    }
    TEXT_s* Read(int sheet, int row, int col, HalvexCellStyle* style) override {
        Enter(HalvexOp::Read);
        const XS_spreadsheet* open = OpenSpreadsheet();
        const std::string shown = open->AskCellShown(sheet, row, col);
        const XS_cell_style_t cellStyle = open->AskCellStyle(sheet, row, col);
        // Style is optional; a caller that wants only the text passes null.
        if (style) *style = {cellStyle.font_style, cellStyle.text_effect};
        S().calls.push_back({HalvexOp::Read, S().open, sheet, row, col, false, shown});
        return TEXT_create(shown.c_str());
    }
    void Write(int sheet, int row, int col, int format, int precision, bool isFormula,
               const TEXT_s* text) override {
        Enter(HalvexOp::Write);
        Store(HalvexOp::Write, sheet, row, col, format, precision, isFormula, text);
    }
    void Close(bool changed) override {
        Enter(HalvexOp::Close);
        S().calls.push_back({HalvexOp::Close, S().open, 0, 0, 0, changed, {}});
        const Tag open = S().open;
        // Cleared before recalculating, so an error raised there does not leave the spreadsheet
        // open. The handle was logged and copied first because it is lost here.
        S().open = NULL_TAG;
        // Looked up directly instead of through Spreadsheet, so closing when nothing is open, or
        // after the spreadsheet was deleted, does not raise.
        auto* sheet = open == NULL_TAG
                          ? nullptr
                          : dynamic_cast<XS_spreadsheet*>(TAG_ask_pointer_of_tag(open));
        if (sheet && changed) sheet->recalculate();
    }
    void Release(Tag spreadsheet) override {
        Enter(HalvexOp::Release);
        S().calls.push_back({HalvexOp::Release, spreadsheet, 0, 0, 0, false, {}});
        // Releasing the open spreadsheet also closes it, without recalculating; releasing another
        // leaves the open one alone.
        if (S().open == spreadsheet) S().open = NULL_TAG;
    }
    void Put(int sheet, int row, int col, int format, int precision, bool isFormula,
             const TEXT_s* text) override {
        Enter(HalvexOp::Put);
        Store(HalvexOp::Put, sheet, row, col, format, precision, isFormula, text);
    }
    bool OpenTest(Tag spreadsheet) override {
        Enter(HalvexOp::OpenTest);
        // Without the null check, a null handle would match the null that stands for nothing open
        // and answer true.
        const bool open = spreadsheet != NULL_TAG && S().open == spreadsheet;
        S().calls.push_back({HalvexOp::OpenTest, spreadsheet, 0, 0, 0, open, {}});
        return open;
    }

private:
    // Shared by Write and Put, which differ only in the operation counted and logged. The log
    // keeps the text as given, not the formula Mirror made of it, and gets its entry only after
    // both cell calls have succeeded.
    static void Store(HalvexOp op, int sheet, int row, int col, int format, int precision,
                      bool isFormula, const TEXT_s* text) {
        XS_spreadsheet* open = OpenSpreadsheet();
        const std::string given = TEXT_convert_to_utf8(text);
        const OM::RollbackScope rollback;
        open->SetCellFormat(sheet, row, col, format, precision);
        open->SetCell(sheet, row, col, Mirror(given, isFormula));
        S().calls.push_back({op, S().open, sheet, row, col, isFormula, given});
    }
};

Bridge& TheBridge() {
    static Bridge bridge;
    return bridge;
}

// State is cleared first, which also drops pending injected failures; installing again undoes a
// HALVEX_remove from the session before.
[[maybe_unused]] const bool reset = (Host::AddSessionReset([] {
                                         S() = State{};
                                         HALVEX_install();
                                     }),
                                     true);
[[maybe_unused]] const bool installed = (HALVEX_install(), true);

}  // namespace

const std::vector<HalvexCall>& HALVEX_calls_for_test() { return S().calls; }
void HALVEX_clear_calls_for_test() { S().calls.clear(); }

void HALVEX_raise_on_call_for_test(HalvexOp op, int nth) {
    const auto i = static_cast<std::size_t>(op);
    S().failAt[i] = nth;
    // Counting restarts here, so nth is relative to this call and not to the start of the session.
    S().counted[i] = 0;
}

Tag HALVEX_ask_open_spreadsheet() { return S().open; }

void HALVEX_install() {
    System::LibraryCallbackRegistrant::InstallInterface(kHalvexLibraryName, kHalvexTabnotTypeName,
                                                        static_cast<IHalvexTabnot*>(&TheBridge()));
}

void HALVEX_remove() {
    System::LibraryCallbackRegistrant::RemoveInterface(kHalvexLibraryName, kHalvexTabnotTypeName);
}

}  // namespace Orvik::Halvex
