// Effect classes whose effects this build does not have yet. A script naming
// one ends the run with a message naming the class, so that an author never
// watches a show silently missing part of its script.
#include "app/misc.h"
#include "script/scene_script_local.h"

