// The wiring between floors, as the linked editor has it after its normal start: a
// service record with a pointer left empty makes its feature answer nothing.
#include <array>
#include <cstring>
#include <string>

#include "display/display_services.h"
#include "services/macro/macro_services.h"
#include "support/editor_fixture.h"
#include "text/text_services.h"

namespace {

using Wiring = EditorFixture;

using AnyFunction = void (*)();

// Every member of a service record is a function pointer: the record is read as an
// array of them, so a pointer added later is checked without a line here.
template <typename Services> void expect_every_pointer_set(const Services& services, const char* record) {
    static_assert(sizeof(Services) % sizeof(AnyFunction) == 0, "a service record holds only function pointers");
    std::array<AnyFunction, sizeof(Services) / sizeof(AnyFunction)> pointers{};
    std::memcpy(pointers.data(), &services, sizeof(Services));
    for (size_t i = 0; i < pointers.size(); ++i)
        EXPECT_NE(pointers[i], nullptr) << record << ": pointer " << i << " of " << pointers.size() << " is not wired";
}

TEST_F(Wiring, EveryServicePointerIsSetAfterStartUp) {
    expect_every_pointer_set(display_services, "display_services");
    expect_every_pointer_set(text_services, "text_services");
    expect_every_pointer_set(macro_services, "macro_services");
}

}  // namespace
