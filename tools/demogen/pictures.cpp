#include "demogen/demogen.h"

namespace demogen {
void writePictures(const std::string&) {}
}  // namespace demogen
