#include "module/catalogue.h"
#include "module/host_services.h"

#include "module/exports.h"
#include "module/start_state.h"

SimVars g_vars = sim_vars_at_load();
