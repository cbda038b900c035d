// The stand-in FSUIPC add-on: a 64 KiB offset memory behind a window of class "UIPCMAIN" that
// answers message 0x482. It checks every block it receives as the real add-on's protocol
// requires, serves the read records, applies the write records, logs every exchange, and can
// be told to misbehave (refuse, vanish, be too old or of another simulator, corrupt a reply).
#pragma once

#include <cstdint>

enum class PeerCorruption : uint32_t {
    none,
    bad_type,      // the type field of one record becomes 7
    huge_size,     // the size field of one record becomes 0xFFFFFFF0
    past_end_size, // the size field of one record grows past the sent bytes
    destination,   // the destination of one read record points elsewhere
    terminator,    // the terminator becomes a read record header
    garbage,       // every byte of the reply from one record on is random
};

// How the add-on misbehaves: every fault knob in one record, all off in PeerKnobs{}.
struct PeerKnobs {
    bool refuse;          // answer 0 to every message
    uint32_t refuse_from; // answer 0 from this exchange on (0: never)
    uint32_t refuse_only; // answer 0 to exactly this exchange, counted from 1 (0: none)
    PeerCorruption corruption;
    uint32_t corrupt_from;   // corrupt replies from this exchange on, counted from 1
    uint32_t corrupt_record; // which record of the block (0 the first)
    uint32_t garbage_seed;
    // Something the window procedure does inside one message (counted from 1) after serving it,
    // as the add-on or a message the host handles during the send might: calls into the module.
    uint32_t reenter_at;
    void (*reenter)();
    // The MXCSR the window procedure leaves behind after each message it serves, as an add-on
    // that changes it and does not put it back would (0: the one it found).
    uint32_t leave_mxcsr;
};

struct PeerRecordLog {
    uint32_t exchange; // index of the exchange it travelled in
    uint32_t type;     // 1 read, 2 write
    uint32_t offset;
    uint32_t size;
    uint8_t data[8]; // the first 8 bytes: written data, or the value served to a read
};

constexpr int peer_log_capacity = 1 << 16;
constexpr uint32_t peer_memory_size = 0x10000;

struct Peer {
    uint8_t memory[peer_memory_size]; // the offset memory
    void* window;                     // null while the add-on is absent

    // The module's code, in which every block's header address must lie.
    uintptr_t code_begin, code_end;

    // What the add-on answers at 0x3304 and 0x3308 at every exchange, whatever was written
    // over them (the client's version goes to 0x330A, inside 0x3308's four bytes).
    uint32_t version;  // 0x3304
    uint32_t sim_word; // 0x3308: 0xFADE in the upper half, the simulator's code below

    PeerKnobs knobs; // how it misbehaves; all off after peer_start

    // A procedure in front of the add-on's window (null: none). It receives every message the
    // window receives and hands it on to peer_message itself, so that it sees each block as
    // sent, can time the add-on, look at the reply or answer something else.
    intptr_t (*front)(void* context, uint32_t message, uintptr_t wparam, intptr_t lparam);

    // Observers: every write applied, and every exchange before it is served.
    void (*on_write)(void* context, uint32_t offset, uint32_t size, const uint8_t* data);
    void (*on_exchange)(void* context);
    void* context;

    // What happened.
    uint32_t exchanges;    // messages received
    uint64_t record_bytes; // sum of wParam
    uint32_t violations;   // blocks that broke the protocol
    uint32_t trap_flags;   // messages to the window that found the flag of an unmasked
                           // exception raised (fp_trap_flag_raised)
    char violation[128];   // the first one, in words
    PeerRecordLog log[peer_log_capacity];
    int log_count; // records logged (capacity bounded)
};

extern Peer g_peer;

// A present, well-behaved add-on: version 0x19980005, the simulator mark 0xFADE in 0x3308's
// upper half, 0x0AEC reading 1, every other byte 0. The window is created. Set `version` and
// `sim_word` afterwards for an add-on too old or of another simulator.
void peer_start();
// The add-on goes away: its window is destroyed, FindWindowExA finds nothing.
void peer_vanish();
// The add-on's window comes back after peer_vanish, its memory and behaviour as they were.
void peer_appear();
// Back to absent with an empty memory and log.
void peer_stop();

// Every fault knob off: the add-on behaves well again, its memory, log and window as they are.
void peer_knobs_reset();

void peer_set_code_range(uintptr_t begin, uintptr_t end);

// The offset memory, little-endian.
void peer_put(uint32_t offset, const void* data, uint32_t size);
void peer_put16(uint32_t offset, uint16_t value);
void peer_put32(uint32_t offset, uint32_t value);
void peer_put_double(uint32_t offset, double value);
uint16_t peer_get16(uint32_t offset);
uint32_t peer_get32(uint32_t offset);
double peer_get_double(uint32_t offset);

void peer_clear_log();

// The window procedure's work for one message (public for the fuzzer).
intptr_t peer_message(void* context, uint32_t message, uintptr_t wparam, intptr_t lparam);
