#include "module/catalogue.h"

#include "module/exports.h"
#include "module/start_state.h"

SimVars g_vars = sim_vars_at_load();

void set_energr(double value) {
    g_start.energr_id =
        service_at<FindNamedVarFn>(panel_table(), panel_slot::find_named_var)(energr_name);
    service_at<SetNamedVarFn>(panel_table(), panel_slot::set_named_var)(g_start.energr_id, value);
}
