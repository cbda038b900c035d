// The module file as a simulator finds it: the exported records byte for byte, the gauge header
// and its element, the bitmap and the version resource, read from the real .gau loaded with
// LoadLibrary (win32 build only).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "standin/fixture.h"

namespace {

// Copies four bytes instead of dereferencing a cast pointer, so any offset works whatever its
// alignment and whatever the record's type; the word comes out in the machine's byte order.
uint32_t word_at(const void* record, size_t offset) {
    uint32_t w;
    std::memcpy(&w, static_cast<const uint8_t*>(record) + offset, sizeof w);
    return w;
}

// Each test gets the module freshly loaded and the two address ranges that its pointer checks
// compare against: the whole mapped image, and the module's code.
class Contract : public ::testing::Test {
  protected:
    void SetUp() override {
        // Loaded as a simulator loads it, ImportTable not yet filled.
        rig_unload();
        ASSERT_TRUE(system_load_module(&g_rig.module, nullptr, g_rig.error, sizeof g_rig.error))
            << g_rig.error;
        // Set here because the load bypassed rig_load, so TearDown's rig_unload has a loaded
        // module to release.
        g_rig.loaded = true;
        lib = static_cast<HMODULE>(g_rig.module.library);
        auto* base = reinterpret_cast<const uint8_t*>(lib);
        auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        // e_lfanew is the offset of the NT headers from the image base, and SizeOfImage is the
        // span of the mapped image, so [image_begin, image_end) covers every address inside the
        // module.
        auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
        image_begin = reinterpret_cast<uintptr_t>(base);
        image_end = image_begin + nt->OptionalHeader.SizeOfImage;
        system_module_code_range(&g_rig.module, &code_begin, &code_end);
    }
    void TearDown() override { rig_unload(); }

    // Both ranges are half-open: with code_begin 0x10001000 and code_end 0x10003000, address
    // 0x10003000 counts as outside the code.
    bool in_code(uint32_t address) const { return address >= code_begin && address < code_end; }
    bool in_image(uint32_t address) const { return address >= image_begin && address < image_end; }

    HMODULE lib = nullptr;
    uintptr_t image_begin = 0, image_end = 0, code_begin = 0, code_end = 0;
};

TEST_F(Contract, ImportTableAsLoaded) {
    // Six words as the file ships them: 0x0F in word 0 and 0x01 in word 2. After host_attach, the
    // test at the end reads 0x0F back as panel.id.
    const uint32_t expected[6] = {0x0F, 0, 0x01, 0, 0, 0};
    EXPECT_EQ(std::memcmp(g_rig.module.import_table, expected, sizeof expected), 0);
}

TEST_F(Contract, LinkageBytes) {
    const void* lk = g_rig.module.linkage;
    // The Linkage record: a fixed first word, two distinct pointers into code, a pointer into the
    // image at 0x18, and zeros in the unused words.
    EXPECT_EQ(word_at(lk, 0x00), 0x13u);
    EXPECT_TRUE(in_code(word_at(lk, 0x04))); // module_init
    EXPECT_TRUE(in_code(word_at(lk, 0x08))); // module_deinit
    EXPECT_NE(word_at(lk, 0x04), word_at(lk, 0x08));
    EXPECT_EQ(word_at(lk, 0x0C), 0u);
    EXPECT_EQ(word_at(lk, 0x10), 0u);
    EXPECT_EQ(word_at(lk, 0x14), 0x900u);
    EXPECT_TRUE(in_image(word_at(lk, 0x18))); // GaugeHeader
    EXPECT_EQ(word_at(lk, 0x1C), 0u);
}

TEST_F(Contract, GaugeHeaderBytes) {
    const auto* gh = reinterpret_cast<const uint8_t*>(g_rig.module.linkage->gauges[0]);
    EXPECT_EQ(word_at(gh, 0x00), 0x320u);
    const auto* name = reinterpret_cast<const char*>(word_at(gh, 0x04));
    ASSERT_TRUE(in_image(reinterpret_cast<uintptr_t>(name)));
    EXPECT_STREQ(name, "engine_start");
    const uint32_t list = word_at(gh, 0x08);
    ASSERT_TRUE(in_image(list));
    const uint32_t element = word_at(reinterpret_cast<const void*>(list), 0);
    EXPECT_TRUE(in_image(element));
    std::vector<uint32_t> routines;
    // Offsets 0x0C to 0x24 inclusive in steps of 4 give seven slots, (0x24 - 0x0C) / 4 + 1 = 7,
    // and each must point into code.
    for (size_t slot = 0x0C; slot <= 0x24; slot += 4) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(in_code(word_at(gh, slot)));
        routines.push_back(word_at(gh, slot));
    }
    // Seven distinct routines.
    for (size_t i = 0; i < routines.size(); ++i) {
        // Each pair is compared once (i < j), which is 21 comparisons for seven routines, so no
        // two slots share a routine.
        for (size_t j = i + 1; j < routines.size(); ++j) {
            EXPECT_NE(routines[i], routines[j]) << i << " " << j;
        }
    }
    EXPECT_EQ(word_at(gh, 0x28), 0u);
    EXPECT_EQ(word_at(gh, 0x2C), 10u);
    // Byte-wise, so a failure names the exact offset: 160 bytes, from 0x30 through 0xCF.
    for (size_t at = 0x30; at < 0xD0; ++at) {
        EXPECT_EQ(gh[at], 0) << "byte " << at;
    }
}

TEST_F(Contract, ElementHeaderBytes) {
    const GaugeHeader* gh = g_rig.module.linkage->gauges[0];
    const auto* e = static_cast<const uint8_t*>(gh->element_list[0]);
    EXPECT_EQ(word_at(e, 0x00), 0u);   // static image
    // This resource number is the same one BitmapResource looks up with FindResourceExA.
    EXPECT_EQ(word_at(e, 0x04), 256u); // bitmap resource
    for (size_t at = 0x08; at < 0x20; at += 4) {
        EXPECT_EQ(word_at(e, at), 0u) << at;
    }
    // The element points back to its own gauge header.
    EXPECT_EQ(word_at(e, 0x20), reinterpret_cast<uintptr_t>(gh));
    for (size_t at = 0x24; at < 0x30; at += 4) {
        EXPECT_EQ(word_at(e, at), 0u) << at;
    }
    EXPECT_EQ(word_at(e, 0x30), 0x83u);
}

// The host may keep bookkeeping in the element record's tail past the fields it defines: the
// record has 1 KiB of room, zero past 0x34, and no other record of the module lies within it.
TEST_F(Contract, ElementHasRoomForTheHostsRecord) {
    constexpr size_t room = 0x400;
    const GaugeHeader* gh = g_rig.module.linkage->gauges[0];
    const auto* e = static_cast<const uint8_t*>(gh->element_list[0]);
    ASSERT_TRUE(in_image(reinterpret_cast<uintptr_t>(e)) &&
                in_image(reinterpret_cast<uintptr_t>(e + room - 1)));
    // ASSERT rather than EXPECT: the first nonzero byte ends the test instead of reporting up to
    // 972 failures.
    for (size_t at = 0x34; at < room; ++at) {
        ASSERT_EQ(e[at], 0) << "byte " << at;
    }
    struct Record {
        const char* what;
        const void* at;
        size_t size;
    };
    const Record others[] = {
        {"GaugeHeader", gh, sizeof(GaugeHeader)},
        {"element list", gh->element_list, sizeof(void*)},
        {"gauge name", gh->name, sizeof "engine_start"},
        {"ImportTable", g_rig.module.import_table, sizeof(ImportTableRecord)},
        {"Linkage", g_rig.module.linkage, sizeof(LinkageRecord)},
    };
    const uintptr_t room_begin = reinterpret_cast<uintptr_t>(e);
    for (const Record& r : others) {
        const uintptr_t begin = reinterpret_cast<uintptr_t>(r.at);
        // A record is clear of the room when it ends at or before the room's first byte, or starts
        // at or after room_begin + 0x400. A partial overlap on either edge fails.
        EXPECT_TRUE(begin + r.size <= room_begin || begin >= room_begin + room)
            << r.what << " within the room";
    }
}

// The 10 by 10 black image: information header, grey palette, ten zero rows of 12 bytes.
std::vector<uint8_t> expected_bitmap() {
    // Built byte for byte in little-endian order: a 40-byte header, 256 palette entries of 4 bytes
    // (1024), and 10 rows of 10 one-byte pixels, each padded to 12 bytes (120). That totals 1184,
    // the size asserted below.
    std::vector<uint8_t> out;
    auto put32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            // Shifting by 8 * i emits the low byte first. For example, 120 becomes 78 00 00 00.
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    auto put16 = [&out](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    put32(40);   // header size
    put32(10);   // width
    put32(10);   // height: bottom-up
    put16(1);    // planes
    put16(8);    // bits per pixel
    put32(0);    // no compression
    put32(120);  // image size
    put32(7874); // pixels per metre, horizontally
    put32(7874); // and vertically
    put32(0);    // colours used: all
    put32(0);    // important colours
    for (int i = 0; i < 256; ++i) {
        const auto g = static_cast<uint8_t>(i);
        out.insert(out.end(), {g, g, g, 0});
    }
    out.insert(out.end(), 120, 0);
    return out;
}

TEST_F(Contract, BitmapResource) {
    HRSRC res =
        FindResourceExA(lib, MAKEINTRESOURCEA(2) /* RT_BITMAP */, MAKEINTRESOURCEA(256), 0x0409);
    ASSERT_NE(res, nullptr);
    const std::vector<uint8_t> expected = expected_bitmap();
    ASSERT_EQ(expected.size(), 1184u);
    // The size is checked before memcmp, so the comparison never reads past the resource.
    ASSERT_EQ(SizeofResource(lib, res), 1184u);
    const void* data = LockResource(LoadResource(lib, res));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data, expected.data(), expected.size()), 0);
}

TEST_F(Contract, VersionResource) {
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(lib, path, sizeof path), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &len));
    ASSERT_GE(len, sizeof(VS_FIXEDFILEINFO));
    // This is the signature that every VS_FIXEDFILEINFO carries; a wrong block fails here before
    // the fields are read.
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // major.minor in the high word pair, patch.0 in the low one
    constexpr DWORD version_ms = (ES_VERSION_MAJOR << 16) | ES_VERSION_MINOR;
    // For a version 2.1.3, version_ms is 0x00020001 and version_ls is 0x00030000. The fourth part,
    // the low word, is always zero.
    constexpr DWORD version_ls = ES_VERSION_PATCH << 16;
    EXPECT_EQ(fixed->dwFileVersionMS, version_ms);
    EXPECT_EQ(fixed->dwFileVersionLS, version_ls);
    EXPECT_EQ(fixed->dwProductVersionMS, version_ms);
    EXPECT_EQ(fixed->dwProductVersionLS, version_ls);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, 0x10004u);
    EXPECT_EQ(fixed->dwFileType, 1u);
    EXPECT_EQ(fixed->dwFileSubtype, 0u);

    char* text = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\040904b0\\FileVersion",
                               reinterpret_cast<void**>(&text), &len));
    EXPECT_STREQ(text, ES_VERSION);
    for (const char* key : {"CompanyName", "FileDescription", "OriginalFilename", "LegalCopyright",
                            "LegalTrademarks"}) {
        SCOPED_TRACE(key);
        const std::string query = std::string("\\StringFileInfo\\040904b0\\") + key;
        text = nullptr;
        ASSERT_TRUE(
            VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&text), &len));
        // Only presence and non-emptiness are checked, not the text.
        EXPECT_GT(std::strlen(text), 0u);
    }

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &len));
    // len is in bytes here: a single language and code-page pair of two WORDs is 4 bytes.
    ASSERT_EQ(len, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04B0);
}

TEST_F(Contract, InitAndDeinitThroughLinkageWithTheStandInTables) {
    // The host fills ImportTable, then calls the routines Linkage names.
    host_reset();
    host_attach(g_rig.module.import_table);
    EXPECT_EQ(g_rig.module.import_table->panel.id, 0x0Fu);
    EXPECT_EQ(g_rig.module.import_table->panel.table, static_cast<const void*>(g_host.panel));
    EXPECT_EQ(g_rig.module.import_table->global.table, static_cast<const void*>(g_host.global));
    rig_init();
    EXPECT_EQ(g_host.periodic_registrations, 1);
    EXPECT_EQ(g_host.key_handler_registrations, 1);
    ASSERT_NE(host_named("EnergR"), nullptr);
    rig_deinit();
    EXPECT_EQ(g_host.periodic_registrations, 0);
    EXPECT_EQ(g_host.key_handler_registrations, 0);
    EXPECT_NE(host_named("EnergR"), nullptr);
}

} // namespace
