/*
 * Runs a helper program and exchanges framed messages with it over one stream socket. Outgoing
 * frames pass through an ordered outbox that is flushed whenever a frame is queued and again at
 * each poll, so bytes the socket refuses wait for whichever comes next. Incoming bytes collect in
 * a frame reader that poll fills and drains. A fatal socket error, an overfull outbox or a corrupt
 * stream all lead to the same closed state, in which later sends are dropped.
 */
#include "HelperConnection.hpp"

#include "platform/DetachedProcess.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace rotanova {

std::unique_ptr<HelperConnection> HelperConnection::start(const std::string& program,
                                                          const std::vector<std::string>& arguments)
{
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return nullptr;
    platform::DetachedProgram helper;
    helper.program = program;
    helper.arguments = arguments;
    helper.standardInput = sockets[1];
    helper.keepStandardError = true; // the web engine's own warnings go where the host's go
    int process = -1;
    // Our copy of the helper's end has to be closed after the launch: while it stayed open, recv
    // would not report the end of the stream once the helper exits.
    const bool running = platform::startDetached(helper, &process);
    ::close(sockets[1]);
    if (!running) {
        ::close(sockets[0]);
        return nullptr;
    }
    return std::unique_ptr<HelperConnection>(new HelperConnection(sockets[0], process));
}

HelperConnection::HelperConnection(int socket, int process)
    : socket_(socket)
    , process_(process)
{
}

HelperConnection::~HelperConnection()
{
    // A closed socket tells the helper to quit. One that does not (stuck, or stopped)
    // is asked to terminate and then killed, so closing the editor never hangs.
    lose();
    // process_ is a descriptor, closed below; at -1 there is nothing to wait for or signal.
    if (process_ >= 0) {
        if (!platform::waitForEnd(process_, kQuitPatienceMs)) {
            platform::signalProcess(process_, SIGTERM);
            if (!platform::waitForEnd(process_, kTerminatePatienceMs))
                platform::signalProcess(process_, SIGKILL);
        }
        ::close(process_);
    }
}

void HelperConnection::send(char kind, const std::string& payload)
{
    Waiting frame;
    frame.bytes = helperframes::encodeFrame(kind, payload);
    queue(std::move(frame));
}

void HelperConnection::sendLatest(std::uint32_t key, char kind, const std::string& payload)
{
    // Replacing also moves the key to the back: queue A1, B, A2 while nothing can be sent, and B,
    // A2 remain. If A1 is partly sent it stays in front, and queue points latest_ at A2.
    const auto older = latest_.find(key);
    // A frame already partly on its way must go out whole.
    if (older != latest_.end() && !(older->second == outbox_.begin() && frontSent_ > 0)) {
        waiting_ -= older->second->bytes.size();
        outbox_.erase(older->second);
        latest_.erase(older);
    }
    Waiting frame;
    frame.bytes = helperframes::encodeFrame(kind, payload);
    frame.keyed = true;
    frame.key = key;
    queue(std::move(frame));
}

void HelperConnection::queue(Waiting frame)
{
    if (socket_ < 0)
        return;
    // waiting_ counts whole frames, so a partly sent front still weighs its full size here.
    if (waiting_ + frame.bytes.size() > kOutboxLimit) {
        // The helper has not read for a long time: it will not catch up.
        lose();
        return;
    }
    waiting_ += frame.bytes.size();
    const bool keyed = frame.keyed;
    const std::uint32_t key = frame.key;
    outbox_.push_back(std::move(frame));
    // List iterators stay valid while other frames come and go, which lets latest_ point into the
    // outbox.
    if (keyed)
        latest_[key] = std::prev(outbox_.end());
    flush();
}

void HelperConnection::dropFront()
{
    const Waiting& front = outbox_.front();
    if (front.keyed) {
        const auto entry = latest_.find(front.key);
        // A newer frame may have taken over the key while this one was partly sent; its entry must
        // survive.
        if (entry != latest_.end() && entry->second == outbox_.begin())
            latest_.erase(entry);
    }
    waiting_ -= front.bytes.size();
    frontSent_ = 0;
    outbox_.pop_front();
}

void HelperConnection::flush()
{
    constexpr int kPartsPerCall = 64;
    while (socket_ >= 0 && !outbox_.empty()) {
        iovec parts[kPartsPerCall];
        int count = 0;
        for (auto frame = outbox_.begin(); frame != outbox_.end() && count < kPartsPerCall; ++frame, ++count) {
            const std::size_t skip = count == 0 ? frontSent_ : 0;
            parts[count].iov_base = const_cast<char*>(frame->bytes.data() + skip);
            parts[count].iov_len = frame->bytes.size() - skip;
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<std::size_t>(count);
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE, whose
        // default action would end the whole host process.
        ssize_t sent = ::sendmsg(socket_, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            // A full socket leaves the outbox and frontSent_ untouched, so the next flush resumes
            // at the same byte.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                lose();
            return;
        }
        // One call may end inside a frame: with 100 and 50 bytes waiting and 120 sent, the first
        // frame is dropped and frontSent_ becomes 20.
        while (sent > 0) {
            const std::size_t left = outbox_.front().bytes.size() - frontSent_;
            if (static_cast<std::size_t>(sent) < left) {
                frontSent_ += static_cast<std::size_t>(sent);
                break;
            }
            sent -= static_cast<ssize_t>(left);
            dropFront();
        }
    }
}

void HelperConnection::poll(const std::function<void(const std::string&)>& onPageMessage)
{
    flush();
    char buffer[65536];
    std::size_t read = 0;
    while (socket_ >= 0 && read < kReadPerPoll) {
        const std::size_t wanted = std::min(sizeof buffer, kReadPerPoll - read);
        const ssize_t got = ::recv(socket_, buffer, wanted, MSG_DONTWAIT);
        if (got > 0) {
            reader_.append(buffer, static_cast<std::size_t>(got));
            read += static_cast<std::size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes means the helper closed its end. Frames already in reader_ are still
        // delivered below, since lose does not touch it.
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            lose();
        break;
    }
    char kind = 0;
    std::string payload;
    while (reader_.next(kind, payload)) {
        if (kind == helperframes::kPageMessage)
            onPageMessage(payload);
    }
    if (reader_.broken())
        lose();
}

// Safe to repeat. latest_ must be emptied along with outbox_, as its iterators point into that
// list.
void HelperConnection::lose()
{
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
    outbox_.clear();
    latest_.clear();
    waiting_ = 0;
    frontSent_ = 0;
}

} // namespace rotanova
