// libdbengine.so: the engine's code comes from the static libraries linked
// whole into it; this unit only gives the shared library a source of its own.
#include "engine/engine.h"
