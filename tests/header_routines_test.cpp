// The seven header routines, called through the gauge header's slots as the host calls them:
// each hands the gauge's element, and for routines 2 and 5 the value bit for bit, to its
// element service, and does nothing else.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "standin/fixture.h"

namespace {

class HeaderRoutines : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(rig_load()) << g_rig.error; }
    void TearDown() override { rig_unload(); }

    static GaugeHeader* header() { return g_rig.module.linkage->gauges[0]; }
    static void* element() { return header()->element_list[0]; }

    // Exactly one call was made: element service `service` with the gauge's element.
    static void expect_one_forward(int service) {
        ASSERT_EQ(g_host.log_count, 1);
        const HostCall& c = g_host.log[0];
        EXPECT_EQ(c.kind, HostCallKind::element_service);
        EXPECT_EQ(c.a, static_cast<uint32_t>(service));
        EXPECT_EQ(c.ptr, element());
    }
};

TEST_F(HeaderRoutines, ElementIsTheImageElementPointingBackToTheHeader) {
    auto* e = static_cast<ElementHeader*>(element());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->gauge, header());
    EXPECT_EQ(e->bitmap_id, 256u);
}

TEST_F(HeaderRoutines, EachPlainRoutineForwardsTheElementToItsService) {
    struct Case {
        HeaderRoutineFn routine;
        int service;
    };
    const Case cases[] = {
        {header()->routine_1, 1}, {header()->routine_3, 3}, {header()->routine_4, 4},
        {header()->routine_6, 6}, {header()->routine_7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        host_clear_log();
        c.routine();
        expect_one_forward(c.service);
    }
}

TEST_F(HeaderRoutines, ValueRoutinesPassTheValueBitForBit) {
    struct Case {
        HeaderValueRoutineFn routine;
        int service;
    };
    const Case cases[] = {{header()->routine_2, 2}, {header()->routine_5, 5}};
    for (const Case& c : cases) {
        for (uint32_t value : {0u, 0xFFFFFFFFu, 0x80000001u}) {
            SCOPED_TRACE(testing::Message() << "service " << c.service << " value " << value);
            host_clear_log();
            c.routine(value);
            expect_one_forward(c.service);
            EXPECT_EQ(g_host.log[0].b, value);
        }
    }
}

TEST_F(HeaderRoutines, WorkWithoutModuleInitAndAfterDeinit) {
    // The host may call them at any time once ImportTable is filled.
    host_clear_log();
    header()->routine_1();
    expect_one_forward(1);
    rig_init();
    rig_deinit();
    host_clear_log();
    header()->routine_7();
    expect_one_forward(7);
}

TEST_F(HeaderRoutines, ReadThePanelTableAfreshAtEachCall) {
    // A host that moves its panel table: a copy whose slot 4 holds service 6. The routine goes
    // to the table ImportTable names at the call, and back to the first once it is restored.
    ImportTableRecord* it = g_rig.module.import_table;
    std::vector<const void*> moved(std::begin(g_host.panel), std::end(g_host.panel));
    moved[panel_slot::element_service_4 / 4] = g_host.panel[panel_slot::element_service_6 / 4];
    it->panel.table = moved.data();
    host_clear_log();
    header()->routine_4();
    expect_one_forward(6);
    it->panel.table = g_host.panel;
    host_clear_log();
    header()->routine_4();
    expect_one_forward(4);
}

} // namespace
