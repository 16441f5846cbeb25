#include "demogen/demogen.h"

namespace demogen {
void writeTunes(const std::string&) {}
}  // namespace demogen
