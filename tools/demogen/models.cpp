#include "demogen/demogen.h"

namespace demogen {
void writeCharacterModels(const std::string&) {}
}  // namespace demogen
