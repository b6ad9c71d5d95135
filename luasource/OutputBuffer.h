// OutputBuffer: the rewritten text of one piece, appended a few bytes at a time.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "DecimalEscape.h"

// A script is rewritten in pieces of a handful of bytes: an escape, a line
// break, a run of code. Appending them inline, with one check of the room
// left, is what keeps the Lua mode near the text mode's speed. The room is
// kept from piece to piece.
class OutputBuffer {
public:
    void Clear() { size_ = 0; }
    std::string_view View() const { return {data_.get(), size_}; }

    void Append(const char* bytes, std::size_t count) {
        if (capacity_ - size_ < count) Grow(count);
        std::memcpy(data_.get() + size_, bytes, count);
        size_ += count;
    }
    void Append(std::string_view text) { Append(text.data(), text.size()); }
    void Append(char c) { Append(&c, 1); }
    void AppendEscape(unsigned char byte) { Append(DecimalEscapes[byte].data(), 4); }

private:
    void Grow(std::size_t count) {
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
