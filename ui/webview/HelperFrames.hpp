#pragma once
// The framing on the socket between the editor and its web view helper process: each
// frame is one kind byte, the payload's length as 4 bytes (big-endian) and the payload.

#include <cstdint>
#include <string>

namespace rotanova {
namespace helperframes {

// Editor to helper.
constexpr char kInitialScript = 'U'; // run at document start of every page, in order of arrival
constexpr char kLoad = 'L'; // the page's address; comes after the initial scripts
constexpr char kRunScript = 'S';
constexpr char kResize = 'R'; // "width height" in native pixels
constexpr char kDragFile = 'D'; // a file's path, to drag from the current pointer press
// Helper to editor.
constexpr char kPageMessage = 'M'; // a text the page posted

// A helper that falls this far behind is broken; its frames are not accepted.
constexpr std::uint32_t kMaximumPayload = 64u * 1024u * 1024u;

std::string encodeFrame(char kind, const std::string& payload);

// Collects bytes as they arrive and hands out whole frames.
class FrameReader {
public:
    void append(const char* bytes, std::size_t size) { buffer_.append(bytes, size); }
    // The next whole frame, if there is one. Returns false also when the stream is
    // corrupt (a length above the maximum); broken() then tells.
    bool next(char& kind, std::string& payload);
    bool broken() const { return broken_; }

private:
    std::string buffer_;
    std::size_t start_ = 0;
    bool broken_ = false;
};

} // namespace helperframes
} // namespace rotanova
