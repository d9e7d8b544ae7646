// The multiplayer engine's network handling (vorn_fuzz.h), a server with registered players: its receive pass
// and what it dispatches.
#include "vorn_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return vorn_fuzz::run(vorn_fuzz::Mode::server_receive, data, size);
}
