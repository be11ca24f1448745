// The harness interfaces: operations nobody implements raise the abstract-method error.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host_fixture.hpp"
#include "table/no/ind/formboard_interfaces.hpp"

using namespace Orvik;
using namespace Orvik::Formboard;

namespace {

// Implements none of the operations, as no class of the library does.
class Everything : public IUpdateFormboardAnnotation,
                   public ISetFormboardPreference,
                   public IGetFormboardRowObject,
                   public IFormboardSelectionMessage {};

// Returns the text of the Error::Exception that the call raises and checks its code on the way. A
// call that raises nothing gives "no error", which cannot match the start expected below, so a
// missing raise still fails the case.
std::string TextOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error::Exception& error) {
        // EXPECT, as a fatal ASSERT cannot be used in a function that returns a value; the text
        // still reaches the caller.
        EXPECT_EQ(error.askCode(), Error::OM_ERR_ABSTRACT_METHOD);
        return error.askText();
    }
    return "no error";
}

}  // namespace

class FormboardInterfaceTest : public HostTest {};

TEST_F(FormboardInterfaceTest, DefaultOperationsRaiseTheAbstractMethodError) {
    Everything object;
    const struct {
        const char* prefix;
        std::function<void()> call;
        // The address of the interface's own part of the object, which with several bases may
        // differ from the address of the object itself.
        const void* self;
    } cases[] = {
        {"IUpdateFormboardAnnotation::UpdateFormboardAnnotation",
         [&] { object.UpdateFormboardAnnotation(); },
         static_cast<IUpdateFormboardAnnotation*>(&object)},
        {"IUpdateFormboardAnnotation::UpdateFormboardAnnotationManually",
         [&] { object.UpdateFormboardAnnotationManually(); },
         static_cast<IUpdateFormboardAnnotation*>(&object)},
        {"IUpdateFormboardAnnotation::UpdateFormboardColumn",
         [&] { object.UpdateFormboardColumn(nullptr, nullptr); },
         static_cast<IUpdateFormboardAnnotation*>(&object)},
        {"ISetFormboardPreference::SetFormboardPreference",
         [&] { object.SetFormboardPreference(nullptr); },
         static_cast<ISetFormboardPreference*>(&object)},
        {"IGetFormboardRowObject::CreateFormboardRow", [&] { object.CreateFormboardRow(1.0); },
         static_cast<IGetFormboardRowObject*>(&object)},
        {"IFormboardSelectionMessage::DisplaySelectionMessage",
         [&] { object.DisplaySelectionMessage(nullptr); },
         static_cast<IFormboardSelectionMessage*>(&object)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        const std::string text = TextOf(c.call);
        const std::string start =
            std::string("Attempt to invoke abstract method ") + c.prefix + " on &";
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(text.rfind(start, 0), 0u) << text;
        char address[32];
        std::snprintf(address, sizeof address, "%p", c.self);
        // The words after the address close it off: without them &0x10 would also be found in
        // &0x108. The class name that follows is left unchecked.
        EXPECT_NE(text.find(std::string("&") + address + " of class "), std::string::npos) << text;
    }
}
