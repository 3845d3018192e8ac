// Definition of the viewer's single state record; constant-initialised, so it
// holds its start values before any code of the program runs.
#include "state/viewer_state.h"

constinit ViewerState viewer{};
