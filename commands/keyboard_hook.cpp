// keyboard_hook: follows the Ctrl keys and turns Ctrl+E into the automatic start command.
#include "commands/commands.h"
#include "module/exports.h"
#include "module/mxcsr_guard.h"
#include "module/start_state.h"
#include "platform/platform.h"

namespace {

constexpr uintptr_t vk_control = 0x11;
constexpr uintptr_t vk_lcontrol = 0xA2;
constexpr uintptr_t vk_rcontrol = 0xA3;
constexpr uintptr_t vk_e = 0x45;
constexpr uint32_t key_up_bit = 0x80000000u; // bit 31 of the flags: the key is going up

} // namespace

intptr_t ES_STDCALL keyboard_hook(int32_t code, uintptr_t wparam, intptr_t lparam) {
    const MxcsrGuard fp;
    // Windows asks hook procedures to hand calls with a negative code on untouched; so are all
    // keys while the module is not initialised.
    if (code < 0 || g_start.wired == 0) {
        return plat_call_next_hook(code, wparam, lparam);
    }
    if (wparam == vk_control || wparam == vk_lcontrol || wparam == vk_rcontrol) {
        // One flag for all three Ctrl codes; the keystroke itself always passes on.
        g_start.ctrl_down = (static_cast<uint32_t>(lparam) & key_up_bit) ? 0 : 1;
    } else if (wparam == vk_e && g_start.ctrl_down != 0) {
        // Down, auto-repeat and up alike: arm, and swallow the keystroke.
        arm_auto_start();
        return 1;
    }
    return plat_call_next_hook(code, wparam, lparam);
}
