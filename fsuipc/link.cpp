// The FSUIPC client. See link.h for the contract and the wire format.
#include "fsuipc/link.h"
#include "fsuipc/wire.h"

#include <cstring>

LinkState g_link;

namespace {

// Every record as it was queued, so that the walk over a reply delivers only to the
// destinations this client queued, with the sizes it queued, and never reads or writes outside
// the records it sent: a reply whose headers were changed cannot make the client write anywhere
// else. Fixed size, no allocation: a record takes at least 12 of the at most 0x7F00 bytes, so
// the room checks alone keep the count within the array.
struct QueuedRecord {
    uint32_t position; // of the record's header in the block
    uint32_t type;
    uint32_t size;
    void* destination; // reads only
};

constexpr uint32_t max_queued_records = link_max_block / sizeof(WriteRecordHeader);
static_assert(max_queued_records * sizeof(WriteRecordHeader) >= link_max_block - block_header_size,
              "as many records as the smallest ones fill a block");

struct RecordShadow {
    QueuedRecord records[max_queued_records];
    uint32_t count;
};

RecordShadow g_shadow;

uint32_t fail(uint32_t* result, uint32_t code) {
    *result = code;
    return 0;
}

uint32_t succeed(uint32_t* result) {
    *result = LINK_OK;
    return 1;
}

// Record data of the sizes the offset map uses is copied and cleared inline, the most frequent
// first (a step writes 8-byte speeds and reads 2-byte words), any other size through the
// library: a step queues up to seven records.
void copy_data(void* to, const void* from, uint32_t size) {
    if (size == 8) {
        std::memcpy(to, from, 8);
    } else if (size == 2) {
        std::memcpy(to, from, 2);
    } else if (size == 4) {
        std::memcpy(to, from, 4);
    } else {
        std::memcpy(to, from, size);
    }
}

void clear_data(void* to, uint32_t size) {
    if (size == 8) {
        std::memset(to, 0, 8);
    } else if (size == 2) {
        std::memset(to, 0, 2);
    } else if (size == 4) {
        std::memset(to, 0, 4);
    } else {
        std::memset(to, 0, size);
    }
}

uint32_t queued_bytes() {
    return static_cast<uint32_t>(g_link.next_pos - g_link.block_start);
}

// Room for a record behind what is queued, with the terminator and 4 bytes more. What is
// queued never exceeds the limit, so the room left cannot wrap, and the size is compared with
// it alone: no size can wrap the sum.
bool has_room(uint32_t record_header, uint32_t size) {
    const uint32_t room = g_link.block_limit - queued_bytes();
    return room >= record_header + 8 && size <= room - record_header - 8;
}

// What a read and a write share: the checks, then the record's type, offset and size written
// at next_pos and noted in the shadow. Answers the record, with LINK_OK stored, or null with
// the failing check's code.
uint8_t* queue_record(uint32_t type, uint32_t header_size, uint32_t offset, uint32_t size,
                      void* destination, uint32_t* result) {
    if (g_link.block_start == nullptr) {
        *result = LINK_NOT_OPEN;
        return nullptr;
    }
    if (!has_room(header_size, size)) {
        *result = LINK_NO_ROOM;
        return nullptr;
    }
    uint8_t* const record = g_link.next_pos;
    QueuedRecord& q = g_shadow.records[g_shadow.count++];
    q.position = queued_bytes();
    q.type = type;
    q.size = size;
    q.destination = destination;
    g_link.next_pos = record + header_size + size;
    store32(record, type);
    store32(record + offsetof(ReadRecordHeader, offset), offset);
    store32(record + offsetof(ReadRecordHeader, size), size);
    *result = LINK_OK;
    return record;
}

void empty_queue() {
    g_link.next_pos = g_link.block_start + block_header_size;
    g_shadow.count = 0;
}

// The address of an instruction of the module, as FSUIPC expects in the block's header.
uint32_t code_address() {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&link_exchange));
}

// Whether the link's life is still the one whose value a call took at its entry.
bool same_link(uint32_t life) {
    return g_link.life == life;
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
    // Only the link this call opened, though: one closed while the exchange was out (and
    // perhaps opened again from inside it) is no longer this call's, and is left as it is.
    static const uint32_t client_version = link_client_version;
    const uint32_t life = g_link.life;
    if (!link_read(peer_version_offset, 4, &g_link.peer_version, result) ||
        !link_read(sim_code_offset, 4, &g_link.sim_code, result) ||
        !link_write(client_version_offset, 2, &client_version, result) || !link_exchange(result)) {
        if (same_link(life)) {
            link_close();
        }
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
    ++g_link.life;
}

uint32_t link_read(uint32_t offset, uint32_t size, void* destination, uint32_t* result) {
    uint8_t* const record =
        queue_record(record_read, sizeof(ReadRecordHeader), offset, size, destination, result);
    if (record == nullptr) {
        return 0;
    }
    store32(record + offsetof(ReadRecordHeader, destination),
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(destination)));
    if (size != 0) {
        clear_data(record + sizeof(ReadRecordHeader), size);
    }
    return 1;
}

uint32_t link_write(uint32_t offset, uint32_t size, const void* source, uint32_t* result) {
    uint8_t* const record =
        queue_record(record_write, sizeof(WriteRecordHeader), offset, size, nullptr, result);
    if (record == nullptr) {
        return 0;
    }
    if (size != 0) {
        copy_data(record + sizeof(WriteRecordHeader), source, size);
    }
    return 1;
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
    const uint32_t life = g_link.life;
    const intptr_t reply =
        plat_send_message(g_link.fsuipc_window, link_message, sent,
                          static_cast<intptr_t>(reinterpret_cast<uintptr_t>(block)));
    if (!same_link(life)) {
        // Closed while the message was out (module_deinit, from the add-on's window procedure or
        // from a message the host handled meanwhile), perhaps opened again since: the block and
        // the queue are no longer this exchange's. Nothing is read from them or delivered.
        return fail(result, LINK_NOT_OPEN);
    }
    if (reply != 1) {
        empty_queue();
        return fail(result, LINK_REFUSED);
    }
    link_deliver_reply(block);
    empty_queue();
    return succeed(result);
}

void link_deliver_reply(uint8_t* block) {
    // The walk goes over every record as it was queued, writes behind the last read included,
    // so it stays inside what was sent. It ends at a type field that is not the one sent
    // (zeroing it when it is neither read nor write, and so at the first zero type), or at a
    // size or destination that is not the one sent; that record and every one behind it are not
    // delivered.
    const QueuedRecord* const end = g_shadow.records + g_shadow.count;
    for (const QueuedRecord* r = g_shadow.records; r != end; ++r) {
        const QueuedRecord& q = *r;
        uint8_t* const record = block + q.position;
        const uint32_t type = wire_type(record);
        if (type != q.type) {
            if (type != record_read && type != record_write) {
                store32(record, 0);
            }
            return;
        }
        if (wire_size(record) != q.size) {
            return;
        }
        if (type == record_read) {
            if (wire_destination(record) !=
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(q.destination))) {
                return;
            }
            if (q.destination != nullptr) { // a size of 0 copies nothing
                copy_data(q.destination, record + sizeof(ReadRecordHeader), q.size);
            }
        }
    }
}
