// The keyboard in the native build: typed and hooked keystrokes alike go down the hook chain of
// the platform's native body, the module's hook among them.
#include "platform/native.h"
#include "standin/keyboard.h"

Keyboard g_keyboard;

bool keyboard_open() {
    g_keyboard = Keyboard{};
    g_keyboard.open = true;
    return true;
}

void keyboard_close() {
    g_keyboard.open = false;
}

void keyboard_type(uint8_t vk, bool down) {
    const uint32_t flags = keystroke_flags(vk, down);
    const intptr_t r = native_keystroke(0, vk, static_cast<intptr_t>(flags));
    if (r == 0 && g_keyboard.open) {
        KeyboardProbe& d = g_keyboard.delivered;
        ++(down ? d.delivered_downs : d.delivered_ups)[vk];
    }
}

void keyboard_pump() {}

bool keyboard_is_real() {
    return false;
}

int keyboard_hook_count() {
    return native_hook_count();
}

// The native body keeps every installed hook anyway: there is nothing to watch.
void keyboard_watch(const LoadedModule*) {}

bool keyboard_hook_ready() {
    return native_hook_count() > 0;
}

bool keyboard_hand(uint8_t vk, bool down) {
    const uint32_t flags = keystroke_flags(vk, down);
    return native_keystroke(0, vk, static_cast<intptr_t>(flags)) == 0;
}
