// The multiplayer engine's network handling (vorn_fuzz.h), a connected client: its receive pass and what it
// dispatches.
#include "vorn_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return vorn_fuzz::run(vorn_fuzz::Mode::client_receive, data, size);
}
