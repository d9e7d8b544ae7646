/*
 * Prints the entity's kind number to stderr and aborts, so fields() never returns without a
 * record.
 */
#include "game/fields.h"

#include <cstdio>
#include <cstdlib>

namespace game {

void no_fields(const engine::Entity& e) {
    std::fprintf(stderr, "an entity of kind %d has no game fields, yet its game fields were asked for\n",
                 static_cast<int>(e.kind));
    std::abort();
}

}  // namespace game
