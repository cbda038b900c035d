// Ctrl+E through the keyboard: in the win32 build real keystrokes typed with SendInput into a
// focused window of this program, taken from its queue by the thread that ran module_init, so
// that the module's WH_KEYBOARD hook sees them; natively the stand-in hook chain. Arming is
// seen from the host (key event 0x101A4), a swallowed keystroke by its absence in the window.
#include <string>

#include "standin/keyboard.h"
#include "tests/commands_rig.h"

namespace {

constexpr uint8_t vk_control = 0x11;
constexpr uint8_t vk_lcontrol = 0xA2;
constexpr uint8_t vk_rcontrol = 0xA3;
constexpr uint8_t vk_e = 0x45;

struct Stroke {
    uint8_t vk;
    bool down;
};

class Keyboard : public CommandRig {
  protected:
    void SetUp() override {
        CommandRig::SetUp();
        open_keyboard();
    }
    void TearDown() override {
        close_keyboard();
        CommandRig::TearDown();
    }

    void open_keyboard() { ASSERT_TRUE(keyboard_open()) << "no keyboard focus"; }
    void close_keyboard() {
        // Leave no key held for the next test's window.
        for (uint8_t vk : {vk_e, vk_lcontrol, vk_rcontrol}) {
            if (held_[vk]) {
                keyboard_type(vk, false);
            }
        }
        held_ = {};
        keyboard_close();
    }

    void type(const std::vector<Stroke>& strokes) {
        for (const Stroke& s : strokes) {
            keyboard_type(s.vk, s.down);
            held_[s.vk] = s.down;
        }
        keyboard_pump();
    }

    static int armings() { return count_of(raised(), ev_arming); }

    // Ctrl keystrokes reach the window as the generic or the sided code, as Windows reports
    // them; either way every one of them must arrive.
    int ctrl_downs() const {
        return probe_.delivered_downs[vk_control] + probe_.delivered_downs[vk_lcontrol] +
               probe_.delivered_downs[vk_rcontrol];
    }
    int ctrl_ups() const {
        return probe_.delivered_ups[vk_control] + probe_.delivered_ups[vk_lcontrol] +
               probe_.delivered_ups[vk_rcontrol];
    }

    const KeyboardProbe& probe_ = keyboard_delivered();
    std::array<bool, 256> held_{};
};

struct KeyCase {
    const char* name;
    std::vector<Stroke> strokes;
    int armings; // 0x101A4 raised this often
    int e_downs; // E key-downs that reached the window
    int e_ups;   // E key-ups that reached the window
};

constexpr Stroke down(uint8_t vk) {
    return {vk, true};
}
constexpr Stroke up(uint8_t vk) {
    return {vk, false};
}

TEST_F(Keyboard, CtrlEArmsAndIsSwallowed) {
    const uint8_t L = vk_lcontrol;
    const uint8_t R = vk_rcontrol;
    const uint8_t E = vk_e;
    const KeyCase cases[] = {
        {"Ctrl+E: down, repeat and up all arm", {down(L), down(E), down(E), up(E), up(L)}, 3, 0, 0},
        {"generic Ctrl code + E", {down(vk_control), down(E), up(E), up(vk_control)}, 2, 0, 0},
        {"right Ctrl+E", {down(R), down(E), up(E), up(R)}, 2, 0, 0},
        {"E alone passes", {down(E), up(E)}, 0, 1, 1},
        {"Ctrl released before E: the E key-up passes", {down(L), down(E), up(L), up(E)}, 1, 0, 1},
        {"E after Ctrl went down and up passes", {down(L), up(L), down(E), up(E)}, 0, 1, 1},
        {"left and right share one flag",
         {down(L), down(R), up(L), down(E), up(E), up(R)},
         0,
         1,
         1},
        {"a Ctrl key-down again arms again",
         {down(L), down(R), up(R), down(L), down(E), up(E), up(L)},
         2,
         0,
         0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        close_keyboard();
        ASSERT_TRUE(rig_load()) << g_rig.error;
        time_ = 0.0;
        start(4.0, {});
        open_keyboard();
        host_clear_log();
        type(c.strokes);
        EXPECT_EQ(armings(), c.armings);
        EXPECT_EQ(probe_.delivered_downs[vk_e], c.e_downs);
        EXPECT_EQ(probe_.delivered_ups[vk_e], c.e_ups);
        int typed_ctrl_downs = 0;
        int typed_ctrl_ups = 0;
        for (const Stroke& s : c.strokes) {
            if (s.vk != vk_e) {
                ++(s.down ? typed_ctrl_downs : typed_ctrl_ups);
            }
        }
        EXPECT_EQ(ctrl_downs(), typed_ctrl_downs) << "a Ctrl keystroke was swallowed";
        EXPECT_EQ(ctrl_ups(), typed_ctrl_ups) << "a Ctrl keystroke was swallowed";
    }
}

// The key handler drops 0x102B0 while every engine runs; Ctrl+E has no such gate. The arming
// examines every engine, finds each running and marks none: the sequencer stays idle.
TEST_F(Keyboard, CtrlEArmsWhileEveryEngineRuns) {
    start(2.0, {0, 1.0, 1.0, 0.0, 0.0});
    key(ev_auto_start);
    EXPECT_EQ(armings(), 0);
    type({down(vk_lcontrol), down(vk_e), up(vk_e), up(vk_lcontrol)});
    EXPECT_EQ(armings(), 2);
    EXPECT_EQ(probe_.delivered_downs[vk_e], 0);
    peer_clear_log();
    for (int i = 0; i < 5; ++i) {
        tick();
    }
    EXPECT_EQ(g_peer.log_count, 0);
}

// An automatic start armed from the keyboard runs the sequencer: engine 3 first.
TEST_F(Keyboard, CtrlEStartsTheEnginesThatDoNotRun) {
    start(4.0, {0, 1.0, 1.0, 0.0, 1.0});
    type({down(vk_lcontrol), down(vk_e)});
    type({up(vk_lcontrol), up(vk_e)});
    EXPECT_EQ(armings(), 1);
    peer_clear_log();
    tick();
    bool engine3 = false;
    for (int i = 0; i < g_peer.log_count; ++i) {
        engine3 |= g_peer.log[i].type == 2 && g_peer.log[i].offset == 0x39B0;
    }
    EXPECT_TRUE(engine3) << "no speed written for engine 3";
}

} // namespace
