#pragma once
// Notes the editor wants to hear: a single-consumer ring buffer of 64 entries. The
// audio thread reads; producers (state writes for "note") are serialised by a lock
// that the audio thread never touches.

#include <atomic>
#include <cstdint>
#include <mutex>

namespace rotanova {

struct WindowNote {
    uint8_t note = 0;
    uint8_t velocity = 0;
};

class WindowNoteQueue {
public:
    static constexpr uint32_t kCapacity = 64;

    // Main thread. False when 64 notes are already waiting (the note is dropped).
    bool push(WindowNote note)
    {
        std::lock_guard<std::mutex> producer(producerLock_);
        const uint32_t w = write_.load(std::memory_order_relaxed);
        if (w - read_.load(std::memory_order_acquire) >= kCapacity)
            return false;
        entries_[w % kCapacity] = note;
        write_.store(w + 1, std::memory_order_release);
        return true;
    }

    // Audio thread: how many notes wait, and the i-th of them (i below that count).
    uint32_t unread() const { return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed); }
    WindowNote peek(uint32_t i) const { return entries_[(read_.load(std::memory_order_relaxed) + i) % kCapacity]; }
    void advance(uint32_t taken)
    {
        read_.store(read_.load(std::memory_order_relaxed) + taken, std::memory_order_release);
    }

private:
    WindowNote entries_[kCapacity];
    std::atomic<uint32_t> write_{0};
    std::atomic<uint32_t> read_{0};
    std::mutex producerLock_;
};

} // namespace rotanova
