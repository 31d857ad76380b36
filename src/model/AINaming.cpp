#include "model/AINaming.h"

namespace AINaming {

bool isAvailable() { return false; }

} // namespace AINaming
