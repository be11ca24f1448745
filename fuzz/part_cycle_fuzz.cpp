// After a file loads: the update cycle of every table, a picture of every sheet, then a save, a
// load of the saved text and a second save. The two saves must be equal bytes, and the second
// load checks every table's grid again; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/update.hpp"
#include "molvane/drawing.hpp"
#include "orlith/svg_render.hpp"
#include "part_session.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om.hpp"

namespace {

std::string Saved(Tag part) {
    std::ostringstream out;
    PART_save_to_stream(part, out);
    return out.str();
}

[[noreturn]] void Finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "part_cycle_fuzz: %s\n%s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fuzz::PartSession session;
    session.Begin();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Tag part = NULL_TAG;
    try {
        part = PART_load_from_stream(in);
    } catch (const Orvik::Error::Exception&) {
        session.Refused();
        return 0;  // refused: the loader target's concern
    }
    session.End();  // the part is made: the next input starts from a fresh session
    // A loaded file may still hold states a host error refuses (the update of a table whose
    // values make no sense); a host error is an answer, a crash is not.
    try {
        CONTEXT_set_work_part(part);
        for (Orvik::OM::Object* object : Orvik::OM::OM_ask_objects_of_part(part))
            if (auto* table = dynamic_cast<Orvik::TABNOT*>(object))
                TABNOT_log_for_edit_operation(table);
        UPDATE_do_update_no_message();
        for (Orvik::OM::Object* object : Orvik::OM::OM_ask_objects_of_part(part))
            if (dynamic_cast<Orvik::DWG_drawing*>(object))
                ORLITH_render_sheet_svg(object->GetTag());
    } catch (const Orvik::Error::Exception&) {
        return 0;
    }
    const std::string first = Saved(part);
    PART_unload(part);
    std::istringstream again(first);
    Tag reloaded = NULL_TAG;
    try {
        reloaded = PART_load_from_stream(again);
    } catch (const Orvik::Error::Exception& error) {
        Finding("the saved part does not load", error.what());
    }
    const std::string second = Saved(reloaded);
    if (second != first) Finding("saving the reloaded part gives other bytes", first);
    return 0;
}
