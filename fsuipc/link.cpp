// The FSUIPC client. See link.h for the contract and the wire format.
#include "fsuipc/link.h"
#include "fsuipc/wire.h"

#include <cstring>

#include "fsuipc/offset_map.h"

LinkState g_link;

namespace {

// What was queued of each read record, so that the walk over a reply delivers only to the
// destinations this client queued, with the sizes it queued: a reply whose headers were
// changed cannot make the client write anywhere else. Fixed size, no allocation: a record
// takes at least 16 of the at most 0x7F00 bytes.
struct QueuedRead {
    uint32_t position; // of the record's header in the block
    uint32_t size;
    void* destination;
};

constexpr uint32_t max_queued_reads = link_max_block / sizeof(ReadRecordHeader);

struct ReadShadow {
    QueuedRead reads[max_queued_reads];
    uint32_t count;
};

ReadShadow g_shadow;

uint32_t fail(uint32_t* result, uint32_t code) {
    *result = code;
    return 0;
}

uint32_t succeed(uint32_t* result) {
    *result = LINK_OK;
    return 1;
}

// Record data of the sizes the offset map uses (2, 4 and 8 bytes) is copied and cleared inline,
// any other size through the library: a step queues up to seven records.
void copy_data(void* to, const void* from, uint32_t size) {
    switch (size) {
    case 2:
        std::memcpy(to, from, 2);
        break;
    case 4:
        std::memcpy(to, from, 4);
        break;
    case 8:
        std::memcpy(to, from, 8);
        break;
    default:
        std::memcpy(to, from, size);
        break;
    }
}

void clear_data(void* to, uint32_t size) {
    switch (size) {
    case 2:
        std::memset(to, 0, 2);
        break;
    case 4:
        std::memset(to, 0, 4);
        break;
    case 8:
        std::memset(to, 0, 8);
        break;
    default:
        std::memset(to, 0, size);
        break;
    }
}

uint32_t queued_bytes() {
    return static_cast<uint32_t>(g_link.next_pos - g_link.block_start);
}

// Room for a record of `record` bytes behind what is queued, with the terminator and 4 bytes
// more; computed in 64 bits so that no size can wrap the sum.
bool has_room(uint32_t record_header, uint32_t size) {
    uint64_t need = uint64_t{queued_bytes()} + record_header + size + 8;
    return need <= g_link.block_limit;
}

void empty_queue() {
    g_link.next_pos = g_link.block_start + block_header_size;
    g_shadow.count = 0;
}

// The address of an instruction of the module, as FSUIPC expects in the block's header.
uint32_t code_address() {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&link_exchange));
}

} // namespace

uint32_t link_open(uint32_t wanted_sim_code, uint32_t* result, uint8_t* block, uint32_t size) {
    if (g_link.block_start != nullptr) {
        return fail(result, LINK_ALREADY_OPEN);
    }
    if (block == nullptr || size < link_min_block) {
        return fail(result, LINK_BAD_BLOCK);
    }
    g_link.sim_code = 0;
    g_link.peer_version = 0;
    g_link.fsuipc_window = plat_find_window(link_window_class);
    if (g_link.fsuipc_window == nullptr) {
        return fail(result, LINK_NO_WINDOW);
    }
    g_link.block_limit = size < link_max_block ? size : link_max_block;
    g_link.block_start = block;
    empty_queue();

    // From here every failure closes the link again; the failing call's code stays as open's.
    static const uint32_t client_version = link_client_version;
    if (!link_read(peer_version_offset, 4, &g_link.peer_version, result) ||
        !link_read(sim_code_offset, 4, &g_link.sim_code, result) ||
        !link_write(client_version_offset, 2, &client_version, result) || !link_exchange(result)) {
        link_close();
        return 0;
    }
    if (g_link.peer_version < link_min_peer_version || (g_link.sim_code >> 16) != link_peer_mark) {
        link_close();
        return fail(result, LINK_BAD_PEER);
    }
    g_link.sim_code &= 0xFFFF;
    if (wanted_sim_code != 0 && wanted_sim_code != g_link.sim_code) {
        link_close();
        return fail(result, LINK_WRONG_SIM);
    }
    return succeed(result);
}

void link_close() {
    g_link.fsuipc_window = nullptr;
    g_link.block_start = nullptr;
}

uint32_t link_read(uint32_t offset, uint32_t size, void* destination, uint32_t* result) {
    if (g_link.block_start == nullptr) {
        return fail(result, LINK_NOT_OPEN);
    }
    if (!has_room(sizeof(ReadRecordHeader), size) || g_shadow.count >= max_queued_reads) {
        return fail(result, LINK_NO_ROOM);
    }
    const ReadRecordHeader header{record_read, offset, size,
                                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(destination))};
    std::memcpy(g_link.next_pos, &header, sizeof header);
    if (size != 0) {
        clear_data(g_link.next_pos + sizeof header, size);
    }
    g_shadow.reads[g_shadow.count++] = QueuedRead{queued_bytes(), size, destination};
    g_link.next_pos += sizeof header + size;
    return succeed(result);
}

uint32_t link_write(uint32_t offset, uint32_t size, const void* source, uint32_t* result) {
    if (g_link.block_start == nullptr) {
        return fail(result, LINK_NOT_OPEN);
    }
    if (!has_room(sizeof(WriteRecordHeader), size)) {
        return fail(result, LINK_NO_ROOM);
    }
    const WriteRecordHeader header{record_write, offset, size};
    std::memcpy(g_link.next_pos, &header, sizeof header);
    if (size != 0) {
        copy_data(g_link.next_pos + sizeof header, source, size);
    }
    g_link.next_pos += sizeof header + size;
    return succeed(result);
}

uint32_t link_exchange(uint32_t* result) {
    if (g_link.block_start == nullptr) {
        return fail(result, LINK_NOT_OPEN);
    }
    if (g_link.next_pos <= g_link.block_start + block_header_size) {
        return fail(result, LINK_NOTHING_QUEUED);
    }
    store32(g_link.next_pos, 0);
    store32(g_link.block_start, code_address());
    const uint32_t sent = queued_bytes() - block_header_size;
    uint8_t* const block = g_link.block_start;
    const intptr_t reply =
        plat_send_message(g_link.fsuipc_window, link_message, sent,
                          static_cast<intptr_t>(reinterpret_cast<uintptr_t>(block)));
    if (reply != 1) {
        empty_queue();
        return fail(result, LINK_REFUSED);
    }
    link_deliver_reply(block, sent);
    empty_queue();
    return succeed(result);
}

void link_deliver_reply(uint8_t* block, uint32_t sent) {
    // The walk stays inside the header, the `sent` record bytes and the terminator. It ends at a
    // zero type, at a type that is neither read nor write (whose field it zeroes), at a record
    // that would reach past the sent bytes, or at a read record that is not the one this client
    // queued there; that record and every one behind it are not delivered.
    const uint32_t end = block_header_size + sent;
    uint32_t pos = block_header_size;
    uint32_t next_read = 0;
    while (pos + 4 <= end + block_terminator_size) {
        const uint32_t type = load32(block + pos);
        if (type == record_read) {
            if (end - pos < sizeof(ReadRecordHeader)) {
                return;
            }
            ReadRecordHeader h;
            std::memcpy(&h, block + pos, sizeof h);
            if (h.size > end - pos - sizeof h || next_read >= g_shadow.count) {
                return;
            }
            const QueuedRead& q = g_shadow.reads[next_read++];
            if (q.position != pos || q.size != h.size ||
                h.destination !=
                    static_cast<uint32_t>(reinterpret_cast<uintptr_t>(q.destination))) {
                return;
            }
            if (q.destination != nullptr && h.size != 0) {
                copy_data(q.destination, block + pos + sizeof h, h.size);
            }
            pos += sizeof h + h.size;
        } else if (type == record_write) {
            if (end - pos < sizeof(WriteRecordHeader)) {
                return;
            }
            const uint32_t size = load32(block + pos + offsetof(WriteRecordHeader, size));
            if (size > end - pos - sizeof(WriteRecordHeader)) {
                return;
            }
            pos += sizeof(WriteRecordHeader) + size;
        } else {
            if (type != 0) {
                store32(block + pos, 0);
            }
            return;
        }
    }
}
