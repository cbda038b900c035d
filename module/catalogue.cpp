#include "module/catalogue.h"
#include "module/host_services.h"

#include "module/exports.h"
#include "module/start_state.h"

SimVars g_vars = sim_vars_at_load();

void set_energr(double value) {
    g_start.energr_id = find_named_var(energr_name);
    set_named_var(g_start.energr_id, value);
}
