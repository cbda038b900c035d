// The simulator variables' records, each with its token from load on.
#include "module/catalogue.h"

SimVars g_vars = sim_vars_at_load();
