/*
 * Encodes frames and splits a received byte stream back into them, whatever pieces it arrives in.
 * An incomplete frame stays buffered and is parsed again from its header on a later call.
 */
#include "HelperFrames.hpp"

namespace rotanova {
namespace helperframes {

std::string encodeFrame(char kind, const std::string& payload)
{
    const auto size = static_cast<std::uint32_t>(payload.size());
    std::string frame;
    frame.reserve(5 + payload.size());
    frame += kind;
    frame += static_cast<char>((size >> 24) & 0xff);
    frame += static_cast<char>((size >> 16) & 0xff);
    frame += static_cast<char>((size >> 8) & 0xff);
    frame += static_cast<char>(size & 0xff);
    frame += payload;
    return frame;
}

bool FrameReader::next(char& kind, std::string& payload)
{
    if (broken_ || buffer_.size() - start_ < 5)
        return false;
    // Without the unsigned char step, a byte of 0x80 or more could sign-extend and spoil the
    // length. Bytes 0, 0, 1, 2 give 258.
    const auto byte
        = [this](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(buffer_[start_ + i])); };
    const std::uint32_t size = (byte(1) << 24) | (byte(2) << 16) | (byte(3) << 8) | byte(4);
    if (size > kMaximumPayload) {
        broken_ = true;
        return false;
    }
    if (buffer_.size() - start_ - 5 < size)
        return false;
    kind = buffer_[start_];
    payload.assign(buffer_, start_ + 5, size);
    start_ += 5 + size;
    // Drop consumed bytes now and then rather than after every frame.
    if (start_ > 65536 && start_ * 2 > buffer_.size()) {
        // More than half is consumed here, so fewer bytes are moved than dropped: with 100000
        // buffered and 70000 consumed, 30000 move.
        buffer_.erase(0, start_);
        start_ = 0;
    }
    return true;
}

} // namespace helperframes
} // namespace rotanova
