// Start-up and shut-down seen from the inside (native build only): the request block, the
// keyboard hook handle and EnergR's identifier in StartState, and the hook calls on the
// Windows stand-in.
#include <gtest/gtest.h>

#include "bench/fixture.h"
#include "fsuipc/link.h"
#include "platform/standin.h"
#include "module/start_state.h"

namespace {

class LifecycleState : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(rig_load()) << g_rig.error; }
    void TearDown() override { rig_unload(); }
};

TEST_F(LifecycleState, InitHoldsBlockHookAndEnergRId) {
    rig_init();
    EXPECT_NE(g_start.request_block, nullptr);
    ASSERT_EQ(standin_hook_count(), 1);
    const StandinHook& hook = g_standin.hooks[0];
    EXPECT_EQ(hook.thread_id, g_standin.thread_id); // the thread that ran module_init
    EXPECT_EQ(g_start.hook_handle, hook.handle);
    ASSERT_NE(host_named("EnergR"), nullptr);
    EXPECT_EQ(g_start.energr_id, host_named("EnergR")->id);
}

TEST_F(LifecycleState, DeinitLetsGoOfTheBlockUnhooksAndKeepsEnergRId) {
    peer_start();
    rig_init();
    host_tick(1.0);
    ASSERT_EQ(g_link.block_start, g_start.request_block); // connected: the link holds the block
    const HookHandle hook = g_start.hook_handle;
    const int32_t id = g_start.energr_id;
    rig_deinit();
    EXPECT_EQ(g_start.request_block, nullptr);
    EXPECT_EQ(g_start.hook_handle, nullptr);
    EXPECT_EQ(g_standin.unhook_calls, 1);
    EXPECT_EQ(g_standin.last_unhooked, hook);
    EXPECT_EQ(standin_hook_count(), 0);
    EXPECT_EQ(g_link.block_start, nullptr); // the link let go of the block
    EXPECT_EQ(g_link.fsuipc_window, nullptr);
    EXPECT_EQ(g_start.energr_id, id);
    EXPECT_NE(host_named("EnergR"), nullptr);
}

TEST_F(LifecycleState, DeinitWithNothingHeldStillRunsEveryStep) {
    // Never initialised: no block, no hook. Every step but the release still runs.
    rig_deinit();
    EXPECT_EQ(g_start.request_block, nullptr);
    EXPECT_EQ(g_standin.unhook_calls, 1);
    EXPECT_EQ(g_standin.last_unhooked, nullptr);
    EXPECT_EQ(host_count(HostCallKind::remove_periodic), 1);
    EXPECT_EQ(host_count(HostCallKind::remove_key_handler), 1);
}

TEST_F(LifecycleState, FailedHookLeavesHandleNullAndDeinitUnhooksNull) {
    g_standin.fail_set_hook = true;
    rig_init();
    EXPECT_EQ(g_standin.set_hook_calls, 1);
    EXPECT_EQ(g_start.hook_handle, nullptr);
    // The rest of start-up went on.
    EXPECT_NE(g_start.request_block, nullptr);
    EXPECT_EQ(g_host.key_handler_registrations, 1);
    EXPECT_NE(host_named("EnergR"), nullptr);
    rig_deinit();
    EXPECT_EQ(g_standin.unhook_calls, 1);
    EXPECT_EQ(g_standin.last_unhooked, nullptr);
}

TEST_F(LifecycleState, ReinitTakesTheBlockAndAFreshHook) {
    rig_init();
    const HookHandle first_hook = g_start.hook_handle;
    rig_deinit();
    rig_init();
    EXPECT_NE(g_start.request_block, nullptr);
    EXPECT_NE(g_start.hook_handle, nullptr);
    EXPECT_NE(g_start.hook_handle, first_hook);
    EXPECT_EQ(standin_hook_count(), 1);
}

TEST_F(LifecycleState, SecondInitKeepsBlockAndHook) {
    rig_init();
    const uint8_t* block = g_start.request_block;
    const HookHandle hook = g_start.hook_handle;
    rig_init();
    EXPECT_EQ(g_start.request_block, block);
    EXPECT_EQ(g_start.hook_handle, hook);
    EXPECT_EQ(g_standin.set_hook_calls, 1);
    EXPECT_EQ(standin_hook_count(), 1);
}

} // namespace
