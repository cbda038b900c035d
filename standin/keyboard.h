// The keyboard around the module, two ways. Typed: a key goes down (or repeats) or up as input of
// the thread that ran module_init, and keyboard_pump then lets that thread take its messages, so
// that the hook runs; `delivered` counts the keystrokes that reached the world's window past
// every hook. Hooked: each keystroke is handed straight to the module's keyboard hook procedure,
// as the program that loaded the module may do, and nothing is typed, so no other program's
// window can receive it.
//
// standin/keyboard_win32.cpp types with SendInput into a focused window of the world's own and
// finds the hook procedure by watching the module's SetWindowsHookExA; the native build's
// standin/keyboard_native.cpp hands both to the hook chain of platform/native.h.
#pragma once

#include <cstdint>

#include "standin/system.h"

struct KeyboardProbe {
    int delivered_downs[256]; // WM_KEYDOWN per virtual-key code that reached the window
    int delivered_ups[256];
};

// The world's keyboard, one record for both ways: the keys held down so far, as the keystrokes
// handed on have left them, and, while it is open, what reached the world's window. The world
// keeps the counts itself, so that no test's record is written after the test has ended.
struct Keyboard {
    bool held[256];
    bool open;
    KeyboardProbe delivered;
};

extern Keyboard g_keyboard;

// The keystroke's flag word as Windows builds it: repeat count 1, bit 30 the key's previous
// state (set for an auto-repeat and for every key-up), bit 31 set while the key goes up. The
// key's held state becomes `down`.
inline uint32_t keystroke_flags(uint8_t vk, bool down) {
    uint32_t flags = 0x00000001u;
    if (g_keyboard.held[vk]) {
        flags |= 0x40000000u;
    }
    if (!down) {
        flags |= 0xC0000000u;
    }
    g_keyboard.held[vk] = down;
    return flags;
}

// ---- Typed --------------------------------------------------------------------------------------

// A focused window of the world's own, its counts at 0. Answers false when it did not get the
// keyboard (and counts nothing then).
bool keyboard_open();
void keyboard_close();
// What reached the window since keyboard_open.
inline const KeyboardProbe& keyboard_delivered() {
    return g_keyboard.delivered;
}
void keyboard_type(uint8_t vk, bool down);
void keyboard_pump();

// Whether typed keystrokes go through the real Windows input path.
bool keyboard_is_real();

// The keyboard hooks installed now, where the platform can count them (the native body); -1
// under Windows, where only typing shows whether a hook is still there.
int keyboard_hook_count();

// ---- Hooked -------------------------------------------------------------------------------------

// Starts watching the module just loaded, before module_init installs its hook.
void keyboard_watch(const LoadedModule* module);
// Whether a keyboard hook procedure of the module is installed now and can take keystrokes.
bool keyboard_hook_ready();
// Hands one keystroke (key down or up) to the procedure, as Windows would for a keystroke taken
// from the thread's queue. Answers true when the procedure passed it on, false when it
// swallowed it.
bool keyboard_hand(uint8_t vk, bool down);
