// Start-up and shut-down through Linkage, as the host calls them: what is registered, in which
// order, with which arguments, and what a repeated call does. Natively also what the module holds
// meanwhile: the request block, the keyboard hook on the Windows stand-in, EnergR's identifier.
#include <gtest/gtest.h>

#include "standin/fixture.h"
#include "tests/calls_inside.h"

#ifdef ES_MODULE_LINKED_IN
// Where the module is linked into this program (natively), its state can be read.
#include "fsuipc/link.h"
#include "module/exports.h"
#include "module/start_state.h"
#include "platform/native.h"
#endif

namespace {

class Lifecycle : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(rig_load()) << g_rig.error; }
    void TearDown() override { rig_unload(); }

    static std::vector<HostCallKind> kinds() {
        std::vector<HostCallKind> out;
        for (int i = 0; i < g_host.log_count; ++i) {
            out.push_back(g_host.log[i].kind);
        }
        return out;
    }
};

using K = HostCallKind;

TEST_F(Lifecycle, InitRegistersCallbacksHookAndEnergR) {
    rig_init();
    ASSERT_EQ(kinds(),
              (std::vector<K>{K::add_periodic, K::add_key_handler, K::register_named_var}));
    const HostCall& periodic = g_host.log[0];
    EXPECT_EQ(periodic.a, 0x20u);
    EXPECT_NE(periodic.ptr, nullptr);
    EXPECT_EQ(periodic.b, 0u);
    EXPECT_EQ(periodic.c, 0u);
    EXPECT_NE(g_host.log[1].ptr, nullptr);
    EXPECT_EQ(g_host.log[1].b, 0u); // user data 0
    EXPECT_STREQ(g_host.log[2].name, "EnergR");
    ASSERT_NE(host_named("EnergR"), nullptr);
    EXPECT_EQ(g_host.periodic_registrations, 1);
    EXPECT_EQ(g_host.key_handler_registrations, 1);
}

TEST_F(Lifecycle, DeinitUndoesInItsOwnOrder) {
    rig_init();
    const void* periodic = g_host.log[0].ptr;
    const void* handler = g_host.log[1].ptr;
    host_clear_log();
    rig_deinit();
    ASSERT_EQ(kinds(), (std::vector<K>{K::remove_periodic, K::remove_key_handler}));
    EXPECT_EQ(g_host.log[0].a, 0x20u);
    EXPECT_EQ(g_host.log[0].ptr, periodic);
    EXPECT_EQ(g_host.log[1].ptr, handler);
    EXPECT_EQ(g_host.periodic, nullptr);
    EXPECT_EQ(g_host.key_handler, nullptr);
    // EnergR stays registered.
    EXPECT_NE(host_named("EnergR"), nullptr);
}

TEST_F(Lifecycle, CallbacksAreTheModulesOwnAndRemovedWithTheirRegistrationArguments) {
    uintptr_t begin = 0;
    uintptr_t end = 0;
    system_module_code_range(&g_rig.module, &begin, &end);
    rig_init();
    const HostCall added_periodic = g_host.log[0];
    const HostCall added_handler = g_host.log[1];
    for (const void* fn : {added_periodic.ptr, added_handler.ptr}) {
        const auto at = reinterpret_cast<uintptr_t>(fn);
        EXPECT_TRUE(at >= begin && at < end) << fn;
    }
    host_clear_log();
    rig_deinit();
    ASSERT_EQ(g_host.log_count, 2);
    const HostCall& removed_periodic = g_host.log[0];
    EXPECT_EQ(removed_periodic.a, added_periodic.a);
    EXPECT_EQ(removed_periodic.b, 0u);
    EXPECT_EQ(removed_periodic.c, 0u);
    EXPECT_EQ(g_host.log[1].b, 0u); // user data 0
}

// A second module_init without module_deinit does nothing: no second registration, no second
// hook, the same block.
TEST_F(Lifecycle, SecondInitWithoutDeinitDoesNothing) {
    rig_init();
#ifdef ES_MODULE_LINKED_IN
    const uint8_t* block = g_start.request_block;
    const HookHandle hook = g_start.hook_handle;
#endif
    host_clear_log();
    rig_init();
    EXPECT_EQ(g_host.log_count, 0);
    EXPECT_EQ(g_host.periodic_registrations, 1);
    EXPECT_EQ(g_host.key_handler_registrations, 1);
#ifdef ES_MODULE_LINKED_IN
    EXPECT_EQ(g_start.request_block, block);
    EXPECT_EQ(g_start.hook_handle, hook);
    EXPECT_EQ(g_native.set_hook_calls, 1);
    EXPECT_EQ(native_hook_count(), 1);
#endif
}

TEST_F(Lifecycle, DeinitTwiceAndInitAgain) {
    rig_init();
    rig_deinit();
    host_clear_log();
    rig_deinit();
    EXPECT_EQ(kinds(), (std::vector<K>{K::remove_periodic, K::remove_key_handler}));
    host_clear_log();
    rig_init();
    EXPECT_EQ(kinds(),
              (std::vector<K>{K::add_periodic, K::add_key_handler, K::register_named_var}));
    EXPECT_EQ(g_host.periodic_registrations, 1);
}

TEST_F(Lifecycle, ReinitConnectsAfresh) {
    // Connected in the first life; after deinit and init the module opens the link again.
    peer_start();
    rig_init();
    host_tick(1.0);
    const uint32_t first = g_peer.exchanges;
    EXPECT_EQ(first, 2u); // open, connection check
    host_tick(2.0);
    EXPECT_EQ(g_peer.exchanges, first); // connected: no further attempt
    rig_deinit();
    rig_init();
    host_tick(3.0);
    EXPECT_EQ(g_peer.exchanges, first + 2) << g_peer.violation;
    EXPECT_EQ(g_peer.violations, 0u) << g_peer.violation;
}

TEST_F(Lifecycle, ReinitAfterGivingUpTriesAgain) {
    rig_init();
    for (int i = 1; i <= 7; ++i) {
        host_tick(i);
    }
    rig_deinit();
    peer_start();
    rig_init();
    host_tick(10.0);
    EXPECT_EQ(g_peer.exchanges, 2u);
}

// A host that calls the callbacks after module_deinit (late, or from inside the shut-down):
// on_update and on_key_event return at once, with no host call and no exchange; the key
// handler answers "not handled".
TEST_F(Lifecycle, CallbacksAfterDeinitDoNothing) {
    peer_start();
    rig_init();
    const auto periodic = reinterpret_cast<PeriodicFn>(const_cast<void*>(g_host.log[0].ptr));
    const auto handler = reinterpret_cast<KeyHandlerFn>(const_cast<void*>(g_host.log[1].ptr));
    host_tick(1.0);
    rig_deinit();
    host_clear_log();
    const uint32_t exchanges = g_peer.exchanges;
    {
        const HostCallMxcsr call;
        host_set(0x25C, 2.0);
        periodic(0, 0, 0, 0);
        EXPECT_FALSE(handler(0x102B0, 0, nullptr)); // the automatic start
        EXPECT_FALSE(handler(0x10012, 0, nullptr));
    }
    EXPECT_EQ(g_host.log_count, 0);
    EXPECT_EQ(g_peer.exchanges, exchanges);
}

// The same from inside module_deinit's own calls out, as a host may make them while it takes the
// registrations back: a periodic call with a step due, armed and connected, and the automatic
// start's key event make no host call and no exchange, and a module_init registers nothing.
// Afterwards nothing is registered.
struct InsideDeinit {
    PeriodicFn periodic;
    KeyHandlerFn handler;
    CallsInside made; // from inside
};
InsideDeinit g_inside;

void periodic_call_inside() {
    const HostCallMxcsr call;
    host_set(0x25C, 5.0);
    g_inside.periodic(0, 0, 0, 0);
}

void key_event_inside() {
    const HostCallMxcsr call;
    EXPECT_FALSE(g_inside.handler(0x102B0, 0, nullptr));
}

template <void (*call)()> void inside_deinit() {
    g_inside.made.make(call);
}

struct InsideDeinitCase {
    const char* what;
    HostCallKind service;
    void (*reenter)();
};

TEST_F(Lifecycle, CallbacksFromInsideDeinitsCallsOutDoNothing) {
    const InsideDeinitCase cases[] = {
        {"periodic call inside remove_key_handler", K::remove_key_handler,
         inside_deinit<periodic_call_inside>},
        {"periodic call inside remove_periodic", K::remove_periodic,
         inside_deinit<periodic_call_inside>},
        {"key event inside remove_key_handler", K::remove_key_handler,
         inside_deinit<key_event_inside>},
        {"key event inside remove_periodic", K::remove_periodic, inside_deinit<key_event_inside>},
        {"module_init inside remove_key_handler", K::remove_key_handler, inside_deinit<rig_init>},
        {"module_init inside remove_periodic", K::remove_periodic, inside_deinit<rig_init>},
    };
    for (const InsideDeinitCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(rig_load()) << g_rig.error;
        peer_start();
        peer_put_double(0x2440, 1.0); // k factor
        peer_put16(0x08C8, 16384);    // scaler
        host_set(0x10B, 4.0);         // the engine count
        rig_init();
        g_inside = InsideDeinit{};
        g_inside.periodic = reinterpret_cast<PeriodicFn>(const_cast<void*>(g_host.log[0].ptr));
        g_inside.handler = reinterpret_cast<KeyHandlerFn>(const_cast<void*>(g_host.log[1].ptr));
        host_tick(1.0); // connects
        ASSERT_EQ(g_peer.exchanges, 2u);
        host_key_event(0x102B0); // armed
        host_tick(2.0);          // a step of engine 3
        ASSERT_EQ(g_peer.exchanges, 4u);
        g_host.knobs.reenter_kind = c.service;
        g_host.knobs.reenter_at = 1;
        g_host.knobs.reenter = c.reenter;
        rig_deinit();
        EXPECT_EQ(g_inside.made.calls, 1);
        EXPECT_EQ(g_inside.made.host_calls, 0);
        EXPECT_EQ(g_inside.made.exchanges, 0u);
        EXPECT_EQ(g_host.periodic, nullptr);
        EXPECT_EQ(g_host.periodic_registrations, 0);
        EXPECT_EQ(g_host.key_handler, nullptr);
        EXPECT_EQ(g_host.key_handler_registrations, 0);
    }
}

// ---- The request block, the hook and EnergR's identifier (native only: the module's state and
// the Windows stand-in) ------------------------------------------------------------------------

#ifdef ES_MODULE_LINKED_IN

TEST_F(Lifecycle, InitHoldsBlockHookAndEnergRId) {
    rig_init();
    EXPECT_NE(g_start.request_block, nullptr);
    ASSERT_EQ(native_hook_count(), 1);
    const NativeHook& hook = g_native.hooks[0];
    EXPECT_EQ(hook.thread_id, g_native.thread_id); // the thread that ran module_init
    EXPECT_EQ(g_start.hook_handle, hook.handle);
    ASSERT_NE(host_named("EnergR"), nullptr);
    EXPECT_EQ(g_start.energr_id, host_named("EnergR")->id);
}

TEST_F(Lifecycle, DeinitLetsGoOfTheBlockUnhooksAndKeepsEnergRId) {
    peer_start();
    rig_init();
    host_tick(1.0);
    ASSERT_EQ(g_link.block_start, g_start.request_block); // connected: the link holds the block
    const HookHandle hook = g_start.hook_handle;
    const int32_t id = g_start.energr_id;
    rig_deinit();
    EXPECT_EQ(g_start.request_block, nullptr);
    EXPECT_EQ(g_start.hook_handle, nullptr);
    EXPECT_EQ(g_native.unhook_calls, 1);
    EXPECT_EQ(g_native.last_unhooked, hook);
    EXPECT_EQ(native_hook_count(), 0);
    EXPECT_EQ(g_link.block_start, nullptr); // the link let go of the block
    EXPECT_EQ(g_link.fsuipc_window, nullptr);
    EXPECT_EQ(g_start.energr_id, id);
    EXPECT_NE(host_named("EnergR"), nullptr);
}

TEST_F(Lifecycle, DeinitWithNothingHeldStillRunsEveryStep) {
    // Never initialised: no block, no hook. Every step but the release still runs.
    rig_deinit();
    EXPECT_EQ(g_start.request_block, nullptr);
    EXPECT_EQ(g_native.unhook_calls, 1);
    EXPECT_EQ(g_native.last_unhooked, nullptr);
    EXPECT_EQ(host_count(HostCallKind::remove_periodic), 1);
    EXPECT_EQ(host_count(HostCallKind::remove_key_handler), 1);
}

TEST_F(Lifecycle, FailedHookLeavesHandleNullAndDeinitUnhooksNull) {
    g_native.fail_set_hook = true;
    rig_init();
    EXPECT_EQ(g_native.set_hook_calls, 1);
    EXPECT_EQ(g_start.hook_handle, nullptr);
    // The rest of start-up went on.
    EXPECT_NE(g_start.request_block, nullptr);
    EXPECT_EQ(g_host.key_handler_registrations, 1);
    EXPECT_NE(host_named("EnergR"), nullptr);
    rig_deinit();
    EXPECT_EQ(g_native.unhook_calls, 1);
    EXPECT_EQ(g_native.last_unhooked, nullptr);
}

// The keyboard hook called after module_deinit (a hook call on its way when it was removed):
// every key passes on untouched, Ctrl+E too, and arms nothing.
TEST_F(Lifecycle, HookAfterDeinitPassesEveryKeyOn) {
    rig_init();
    const KeyboardHookProc hook = g_native.hooks[0].proc;
    ASSERT_NE(hook, nullptr);
    rig_deinit();
    host_clear_log();
    g_native.next_hook_result = 7;
    const uintptr_t keys[] = {0x11, 0x45, 0x45};
    const intptr_t flags[] = {0x00000001, 0x00000001, static_cast<intptr_t>(0xC0000001u)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hook(0, keys[i], flags[i]), 7);
        EXPECT_EQ(g_native.last_next_hook_wparam, keys[i]);
    }
    EXPECT_EQ(g_native.next_hook_calls, 3);
    EXPECT_EQ(g_start.ctrl_down, 0);
    EXPECT_EQ(g_host.log_count, 0);
    EXPECT_EQ(g_start.auto_armed, 0);
}

// The library's entry point: a process that attaches on a processor without SSE2 gets a load
// failure; every other notification, and every one with SSE2, is answered TRUE.
struct EntryCase {
    bool sse2;
    uint32_t reason; // DLL_PROCESS_DETACH 0, _ATTACH 1, DLL_THREAD_ATTACH 2, _DETACH 3
    bool answer;
};

TEST_F(Lifecycle, EntryRefusesAProcessorWithoutSse2) {
    const EntryCase cases[] = {
        {true, 1, true},   {true, 0, true},  {true, 2, true},  {true, 3, true},
        {false, 1, false}, {false, 0, true}, {false, 2, true}, {false, 3, true},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "SSE2 " << c.sse2 << ", notification " << c.reason);
        g_native.no_sse2 = !c.sse2;
        EXPECT_EQ(plat_may_load(c.reason), c.answer);
    }
    g_native.no_sse2 = false;
}

TEST_F(Lifecycle, ReinitTakesTheBlockAndAFreshHook) {
    rig_init();
    const HookHandle first_hook = g_start.hook_handle;
    rig_deinit();
    rig_init();
    EXPECT_NE(g_start.request_block, nullptr);
    EXPECT_NE(g_start.hook_handle, nullptr);
    EXPECT_NE(g_start.hook_handle, first_hook);
    EXPECT_EQ(native_hook_count(), 1);
}

#endif // ES_MODULE_LINKED_IN

} // namespace
