#pragma once
#include <cstdint>
#include <string>

#include "zentrak/tag.hpp"
#include "zentrak/text.hpp"

namespace Orvik::JAM {

// An automation interface: the identifier operation first, then the class's operations.
class IJAInterface {
public:
    virtual ~IJAInterface() = default;
    virtual std::uint32_t GetInterfaceIdentifier() const = 0;
};

// The two implementations of a class's interface, handed out by class name. Registered at load;
// the destructor withdraws them.
class ClassInitializer {
public:
    ClassInitializer(const char* name, IJAInterface* journalled, IJAInterface* unjournalled);
    ~ClassInitializer();
    ClassInitializer(const ClassInitializer&) = delete;
    ClassInitializer& operator=(const ClassInitializer&) = delete;

    // Null for a class nobody registered.
    static IJAInterface* GetJournalledInterface(const char* name);
    static IJAInterface* GetUnjournalledInterface(const char* name);

private:
    std::string m_name;
};

}  // namespace Orvik::JAM

namespace Orvik::JAM {

// The journal's own object interface, registered under "IQJObject": its first operation after
// the identifier is the finder of an object by its journal identifier ("<context> <number>", as
// JAM_ask_journal_identifier gives it) among the objects of a part.
class IQJObject : public IJAInterface {
public:
    // *found := the object, or 0 (status JAM_ERR_NO_SUCH_OBJECT) when the identifier names none;
    // a malformed identifier gives JAM_ERR_BAD_IDENTIFIER.
    virtual int FindObject(Tag part, const TEXT_s* identifier, Tag* found) = 0;
};

inline constexpr int JAM_ERR_NO_SUCH_OBJECT = 760201;
inline constexpr int JAM_ERR_BAD_IDENTIFIER = 760202;

}  // namespace Orvik::JAM
