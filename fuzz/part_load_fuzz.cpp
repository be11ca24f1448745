// Feeds arbitrary bytes to the part loader: it must refuse with a host error or load, never crash.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "hostrel/part_file.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Orvik::Host::ResetSession();
    // Files of earlier releases load through the modules' class moves and upgrades.
    TABNOT_init_module();
    PLIST_init_module();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        PART_load_from_stream(in);
    } catch (const Orvik::Error::Exception&) {
        // A refused file is the expected answer to most inputs.
    }
    return 0;
}
