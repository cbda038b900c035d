// What the hook hands on to the next hook, on the native stand-in's hook chain: the arguments
// unchanged, with a null hook handle's chain, and calls with a negative hook code straight on.
#include "module/start_state.h"
#include "platform/native.h"
#include "tests/commands_rig.h"

namespace {

constexpr intptr_t key_down = 0x00000001;
constexpr intptr_t key_up = static_cast<intptr_t>(0xC0000001u);

class KeyboardNative : public CommandRig {
  protected:
    void SetUp() override {
        CommandRig::SetUp();
        start(4.0, {});
        ASSERT_EQ(native_hook_count(), 1);
        g_native.next_hook_result = 0x5A5A;
    }
};

TEST_F(KeyboardNative, PassesOnWithItsOwnArguments) {
    struct Case {
        int32_t code;
        uintptr_t vk;
        intptr_t flags;
    };
    // E without Ctrl, the Ctrl codes both ways, and any other key.
    const Case cases[] = {{0, 0x45, key_down},
                          {0, 0x11, key_down},
                          {3, 0xA2, key_up},
                          {0, 0xA3, key_down},
                          {0, 0x41, key_up}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        g_start.ctrl_down = 0;
        const int calls = g_native.next_hook_calls;
        EXPECT_EQ(native_keystroke(c.code, c.vk, c.flags), 0x5A5A);
        EXPECT_EQ(g_native.next_hook_calls, calls + 1);
        EXPECT_EQ(g_native.last_next_hook_code, c.code);
        EXPECT_EQ(g_native.last_next_hook_wparam, c.vk);
        EXPECT_EQ(g_native.last_next_hook_lparam, c.flags);
    }
    EXPECT_EQ(count_of(raised(), ev_arming), 0);
}

TEST_F(KeyboardNative, NegativeCodePassesStraightOn) {
    native_keystroke(0, 0xA2, key_down); // Ctrl held
    ASSERT_EQ(g_start.ctrl_down, 1);
    for (intptr_t flags : {key_down, key_up}) {
        EXPECT_EQ(native_keystroke(-1, 0x45, flags), 0x5A5A);
        EXPECT_EQ(g_native.last_next_hook_code, -1);
        // A negative code does not follow the Ctrl key either.
        EXPECT_EQ(native_keystroke(-1, 0xA2, key_up), 0x5A5A);
        EXPECT_EQ(g_start.ctrl_down, 1);
    }
    EXPECT_EQ(count_of(raised(), ev_arming), 0);
    // With a real code the same E is swallowed.
    const int calls = g_native.next_hook_calls;
    EXPECT_EQ(native_keystroke(0, 0x45, key_down), 1);
    EXPECT_EQ(g_native.next_hook_calls, calls);
    EXPECT_EQ(count_of(raised(), ev_arming), 1);
}

} // namespace
