// Feeds arbitrary bytes to the part loader: it must refuse with a host error or load, never crash.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "hostrel/part_file.hpp"
#include "part_session.hpp"
#include "zentrak/error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fuzz::PartSession session;
    session.Begin();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        PART_load_from_stream(in);
    } catch (const Orvik::Error::Exception&) {
        // A refused file is the expected answer to most inputs.
        session.Refused();
        return 0;
    }
    session.End();
    return 0;
}
