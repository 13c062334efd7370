/*
 * Serves one fixed page over HTTP from a background thread. The constructor opens a loopback
 * listener and a stop pipe before starting the thread, which takes connections one after another,
 * notes the request line and sends the page. The destructor writes to the pipe, joins the thread
 * and only then closes the descriptors. The list of request lines changes while the thread runs,
 * so a mutex guards it.
 */
#include "LocalSite.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rotanova {
namespace testing {

LocalSite::LocalSite(std::string page)
    : page_(std::move(page))
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, which lets the system pick a free one; getsockname reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0
        || ::pipe2(stop_, O_CLOEXEC) != 0)
        return;
    // Set only after every step has worked, so zero marks a failed start and address() returns an
    // empty string.
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

LocalSite::~LocalSite()
{
    if (thread_.joinable()) {
        const char stop = 's';
        (void)!::write(stop_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : {listener_, stop_[0], stop_[1]})
        if (fd >= 0)
            ::close(fd);
}

std::string LocalSite::address() const
{
    return port_ != 0 ? "http://127.0.0.1:" + std::to_string(port_) + "/" : std::string();
}

std::vector<std::string> LocalSite::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void LocalSite::serve()
{
    for (;;) {
        pollfd ready[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0)
            continue;
        if (ready[1].revents != 0)
            return;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            answer(connection);
            ::close(connection);
        }
    }
}

void LocalSite::answer(int connection)
{
    // The request's head, as far as it comes within a few seconds.
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd ready{connection, POLLIN, 0};
        if (::poll(&ready, 1, 5000) <= 0)
            break;
        char buffer[4096];
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        head.append(buffer, static_cast<std::size_t>(got));
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Noted before the reply, so a client holding the page finds its line here. Without a line
        // end the whole head is kept, even an empty one.
        requests_.push_back(head.substr(0, head.find("\r\n")));
    }
    const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
        + std::to_string(page_.size()) + "\r\nConnection: close\r\n\r\n" + page_;
    std::size_t done = 0;
    while (done < response.size()) {
        // MSG_NOSIGNAL makes a closed peer an error instead of a SIGPIPE that would end the test
        // process.
        const ssize_t sent = ::send(connection, response.data() + done, response.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
            break;
        done += static_cast<std::size_t>(sent);
    }
}

} // namespace testing
} // namespace rotanova
