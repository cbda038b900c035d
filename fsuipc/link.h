// The FSUIPC client: reads and writes of numbered offsets, queued as records in a block that
// the caller lends, sent to the add-on's window in one synchronous message.
//
// Every call but link_close stores a result code through `result` on every path and answers 1
// on success, 0 on failure. The client allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fsuipc/wire.h"
#include "platform/platform.h"

enum LinkResult : uint32_t {
    LINK_OK = 0,
    LINK_ALREADY_OPEN = 1,
    LINK_NO_WINDOW = 2,
    LINK_BAD_BLOCK = 6,
    LINK_BAD_PEER = 7,
    LINK_WRONG_SIM = 8,
    LINK_NOT_OPEN = 9,
    LINK_NOTHING_QUEUED = 10,
    LINK_REFUSED = 13,
    LINK_NO_ROOM = 15,
};

constexpr uint32_t link_message = 0x482;    // the message FSUIPC's window answers
constexpr uint32_t link_max_block = 0x7F00; // no exchange uses more of a block than this
constexpr uint32_t link_min_block = 32;     // smaller blocks are refused outright
constexpr uint32_t link_min_peer_version = 0x19980005;
constexpr uint32_t link_peer_mark = 0xFADE;    // upper half of the value at 0x3308
constexpr uint32_t link_client_version = 1200; // written to 0x330A at open
constexpr char link_window_class[] = "UIPCMAIN";
constexpr uint32_t peer_version_offset = 0x3304;   // read at open: the add-on's version
constexpr uint32_t sim_code_offset = 0x3308;       // read at open: mark and simulator code
constexpr uint32_t client_version_offset = 0x330A; // written at open: link_client_version

// ---- The link's state --------------------------------------------------------------------------

struct LinkState {
    WindowHandle fsuipc_window; // FSUIPC's window; null while closed
    uint8_t* block_start;       // the caller's block; null means closed
    uint8_t* next_pos;          // where the next record goes
    uint32_t block_limit;       // bytes of the block the link may use
    uint32_t peer_version;      // read from 0x3304 at open
    uint32_t sim_code;          // read from 0x3308 at open; low 16 bits once open
    uint32_t life;              // link_close counts it up: a call that finds another value
                                // after its send than at its entry goes no further with what
                                // it queued (the link was closed, perhaps opened again)
};

extern LinkState g_link;

// If the link is closed while open's own exchange is out, open answers LINK_NOT_OPEN and leaves
// the link as it finds it afterwards (closed, or opened again from inside the exchange).
uint32_t link_open(uint32_t wanted_sim_code, uint32_t* result, uint8_t* block, uint32_t size);
void link_close();
uint32_t link_read(uint32_t offset, uint32_t size, void* destination, uint32_t* result);
uint32_t link_write(uint32_t offset, uint32_t size, const void* source, uint32_t* result);
// Sends what is queued and delivers the reply. If the link is closed while the message is out
// (and perhaps opened again), it answers LINK_NOT_OPEN and touches neither block nor queue.
uint32_t link_exchange(uint32_t* result);

// Walks a reply in place and delivers each read record's data to its destination, as queued
// since the queue was last emptied. Only link_exchange calls it.
void link_deliver_reply(uint8_t* block);
