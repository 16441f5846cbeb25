#include "demogen/demogen.h"

namespace demogen {
void writeShow(const std::string&) {}
}  // namespace demogen
