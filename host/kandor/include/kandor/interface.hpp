#pragma once
#include <cstdint>
#include <string>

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
