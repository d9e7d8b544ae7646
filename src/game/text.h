#pragma once
#include <string>

namespace game {

// Numbers on screen are plain whole numbers: 2, -1, 12500.
std::string number_text(double v);

}  // namespace game
