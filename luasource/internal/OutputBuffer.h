// OutputBuffer: the rewritten text of one piece, appended a few bytes at a time.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "encoder/DecimalEscape.h"

namespace luasource {

// A script is rewritten in pieces of a handful of bytes: an escape, a line
// break, a run of code. Appending them inline, with one check of the room
// left, is what keeps the Lua mode near the text mode's speed. The room is
// kept from piece to piece.
class OutputBuffer {
public:
    void Clear() { size_ = 0; }
    // Drops what was written after the first size bytes.
    void Truncate(std::size_t size) { size_ = size < size_ ? size : size_; }
    std::string_view View() const { return {data_.get(), size_}; }

    void Append(const char* bytes, std::size_t count) {
        if (capacity_ - size_ < count) Grow(count);
        char* const out = data_.get() + size_;
        size_ += count;
        // Most pieces are a few bytes: two fixed-size copies that may overlap
        // beat a call to a memcpy that must first find out the size.
        if (count >= 8 && count <= 16) {
            std::memcpy(out, bytes, 8);
            std::memcpy(out + count - 8, bytes + count - 8, 8);
        } else if (count >= 4 && count < 8) {
            std::memcpy(out, bytes, 4);
            std::memcpy(out + count - 4, bytes + count - 4, 4);
        } else if (count < 4) {
            for (std::size_t k = 0; k < count; ++k) out[k] = bytes[k];
        } else {
            std::memcpy(out, bytes, count);
        }
    }
    void Append(std::string_view text) { Append(text.data(), text.size()); }
    void Append(char c) {
        if (capacity_ == size_) Grow(1);
        data_[size_++] = c;
    }
    void AppendEscape(unsigned char byte) { Append(DecimalEscapes[byte].data(), 4); }

    // For a writer that knows only the most it will write: room for count
    // bytes at the end, of which Took keeps the first used.
    char* Room(std::size_t count) {
        if (capacity_ - size_ < count) Grow(count);
        return data_.get() + size_;
    }
    void Took(std::size_t used) { size_ += used; }

private:
    // Seldom called, and kept out of Append, so that Append is small enough to go inline where it is called.
    [[gnu::noinline]] void Grow(std::size_t count) {
        std::size_t capacity = capacity_ == 0 ? 64 * 1024 : capacity_ * 2;
        while (capacity - size_ < count) capacity *= 2;
        std::unique_ptr<char[]> data(new char[capacity]);
        if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
        data_ = std::move(data);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace luasource
