#pragma once
// A web site on this machine for tests of the web view: it answers every request on
// 127.0.0.1 (a port the system picks) with one fixed HTML page and notes each request
// line, so a test can tell whether the view ever went there.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rotanova {
namespace testing {

class LocalSite {
public:
    explicit LocalSite(std::string page);
    ~LocalSite();
    LocalSite(const LocalSite&) = delete;
    LocalSite& operator=(const LocalSite&) = delete;

    // "http://127.0.0.1:PORT/"; empty when the site could not be opened.
    std::string address() const;

    // The request lines ("GET /path HTTP/1.1") answered so far.
    std::vector<std::string> requests() const;

private:
    void serve();
    void answer(int connection);

    std::string page_;
    int listener_ = -1;
    int port_ = 0;
    int stop_[2] = {-1, -1};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

} // namespace testing
} // namespace rotanova
