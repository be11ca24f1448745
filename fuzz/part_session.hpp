#pragma once
// The session each input of a part-file target starts from: a fresh host with the modules' class
// moves and upgrades registered (files of earlier releases load through them). A full reset
// costs more than reading most inputs, and a file refused before its part is made has not
// touched the session, so the reset runs only after an input that made an object. A refused
// file that made objects must have taken every one of them back; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "zentrak/fault.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

namespace Fuzz {

class PartSession {
public:
    // Before each input.
    void Begin() {
        if (m_touched) {
            Orvik::Host::ResetSession();
            TABNOT_init_module();
            PLIST_init_module();
            m_live = Orvik::OM::OM_ask_nm_live_objects();
            m_touched = false;
        }
        m_made = Made();
    }

    // After the input's file was refused.
    void Refused() {
        End();
        if (!m_touched) return;
        const std::size_t live = Orvik::OM::OM_ask_nm_live_objects();
        if (live != m_live) {
            std::fprintf(stderr, "fuzz: a refused file left %zu objects behind\n", live - m_live);
            std::abort();
        }
    }

    // After an input that went further than a refusal.
    void End() { m_touched = m_touched || Made() != m_made; }

private:
    static std::uint64_t Made() {
        return Orvik::Host::CallCount(Orvik::Host::Service::ObjectCreation);
    }

    bool m_touched = true;  // the first input starts from a reset too
    std::uint64_t m_made = 0;
    std::size_t m_live = 0;
};

}  // namespace Fuzz
