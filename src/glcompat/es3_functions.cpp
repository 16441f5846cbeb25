// SPDX-License-Identifier: GPL-2.0-or-later
#define VX_GLCOMPAT_INSIDE
#include "glcompat/es3_functions.h"

namespace glcompat {

// Casts each looked-up address into its member; a miss stores null and the walk goes on, so
// *missing holds the first absent name in list order.
bool loadEs3Functions(void* (*lookUp)(const char* name), Es3Functions* out, const char** missing) {
  *missing = nullptr;
#define VX_ES3_FETCH(type, name)                              \
  out->name = reinterpret_cast<type>(lookUp(#name));          \
  if (out->name == nullptr && *missing == nullptr) *missing = #name;
  VX_ES3_FUNCTIONS(VX_ES3_FETCH)
#undef VX_ES3_FETCH
  return *missing == nullptr;
}

}  // namespace glcompat
