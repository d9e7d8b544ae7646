// The multiplayer engine's network handling (vorn_fuzz.h), either role, with and without the traversal layer,
// through its whole dispatch.
#include "vorn_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return vorn_fuzz::run(vorn_fuzz::Mode::networking, data, size);
}
