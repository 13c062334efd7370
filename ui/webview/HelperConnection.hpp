#pragma once
// The editor's end of the web view helper process (Linux): starts the helper, frames
// what goes to it and what comes back (HelperFrames.hpp), and ends it. It runs on the
// UI thread and keeps every step bounded, whatever the helper does: a poll reads at
// most kReadPerPoll bytes, frames the socket cannot take yet wait in an outbox that
// keeps only the newest value of each parameter and is given up past kOutboxLimit,
// and closing waits a bounded time for the helper to quit before it is ended.

#include "HelperFrames.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rotanova {

class HelperConnection {
public:
    // Bytes one poll reads from the helper at most (a page message may take several polls).
    static constexpr std::size_t kReadPerPoll = 256 * 1024;
    // Bytes waiting for the helper beyond which it counts as stuck: it is let go (its
    // socket closed) and the window stays as it is.
    static constexpr std::size_t kOutboxLimit = 8 * 1024 * 1024;
    // Closing: how long the helper may take to quit once its socket is closed, and then
    // once asked to terminate, before it is killed.
    static constexpr int kQuitPatienceMs = 1000;
    static constexpr int kTerminatePatienceMs = 500;

    // Starts the program with the helper's end of a socket pair as its standard input.
    // Null when it cannot be started.
    static std::unique_ptr<HelperConnection> start(const std::string& program,
                                                   const std::vector<std::string>& arguments);

    ~HelperConnection();
    HelperConnection(const HelperConnection&) = delete;
    HelperConnection& operator=(const HelperConnection&) = delete;

    // Queues a frame and sends as much as the socket takes now.
    void send(char kind, const std::string& payload);

    // The same for a frame that only carries the newest value of something (a
    // parameter's index as `key`): a later one for the same key replaces it while it
    // waits. The playhead, reported many times a second, never piles up.
    void sendLatest(std::uint32_t key, char kind, const std::string& payload);

    // Sends what waits, reads what arrived (at most kReadPerPoll bytes) and hands each
    // page message complete by then to `onPageMessage`.
    void poll(const std::function<void(const std::string&)>& onPageMessage);

    // False once the helper is gone or was let go.
    bool connected() const { return socket_ >= 0; }

    // Bytes of the frames waiting for the helper.
    std::size_t waitingBytes() const { return waiting_; }

private:
    struct Waiting {
        std::string bytes;
        bool keyed = false;
        std::uint32_t key = 0;
    };

    HelperConnection(int socket, int process);
    void queue(Waiting frame);
    void flush();
    void dropFront();
    void lose();

    int socket_;
    int process_;
    std::list<Waiting> outbox_;
    std::unordered_map<std::uint32_t, std::list<Waiting>::iterator> latest_;
    std::size_t waiting_ = 0;
    std::size_t frontSent_ = 0; // bytes of the first waiting frame already sent
    helperframes::FrameReader reader_;
};

} // namespace rotanova
