// Ctrl+E handed straight to the module's keyboard hook procedure, as the bench gives it when it
// types nothing: the bench takes the procedure as the module installs its hook (under Windows
// by watching the module's SetWindowsHookExA) and lets go of it when the module removes it.
// Arming is seen from the host (key event 0x101A4); a swallowed keystroke is one the procedure
// did not pass on.
#include <string>

#include "standin/keyboard.h"
#include "tests/commands_rig.h"

namespace {

constexpr uint8_t vk_lcontrol = 0xA2;
constexpr uint8_t vk_e = 0x45;

class HookKeys : public CommandRig {
  protected:
    void SetUp() override {
        CommandRig::SetUp();
        keyboard_watch(&g_rig.module);
    }
};

TEST_F(HookKeys, TakenAtInstallAndLetGoAtRemoval) {
    EXPECT_FALSE(keyboard_hook_ready()) << "before module_init";
    start(4.0, {});
    EXPECT_TRUE(keyboard_hook_ready());
    rig_deinit();
    EXPECT_FALSE(keyboard_hook_ready()) << "after module_deinit";
}

TEST_F(HookKeys, CtrlEArmsAndItsEKeystrokesAreSwallowed) {
    struct Stroke {
        uint8_t vk;
        bool down;
        bool passed_on;
    };
    struct Case {
        const char* name;
        std::vector<Stroke> strokes;
        int armings;
    };
    const Case cases[] = {
        {"Ctrl+E arms on E down and E up",
         {{vk_lcontrol, true, true},
          {vk_e, true, false},
          {vk_e, false, false},
          {vk_lcontrol, false, true}},
         2},
        {"E alone passes", {{vk_e, true, true}, {vk_e, false, true}}, 0},
        {"Ctrl released before E: the E key-up passes",
         {{vk_lcontrol, true, true},
          {vk_e, true, false},
          {vk_lcontrol, false, true},
          {vk_e, false, true}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(rig_load()) << g_rig.error;
        keyboard_watch(&g_rig.module);
        time_ = 0.0;
        start(4.0, {});
        ASSERT_TRUE(keyboard_hook_ready());
        for (const Stroke& s : c.strokes) {
            EXPECT_EQ(keyboard_hand(s.vk, s.down), s.passed_on)
                << "key 0x" << std::hex << int{s.vk} << (s.down ? " down" : " up");
        }
        EXPECT_EQ(count_of(raised(), ev_arming), c.armings);
    }
}

} // namespace
