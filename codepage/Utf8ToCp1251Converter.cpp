#include "codepage/Utf8ToCp1251Converter.h"

#include <algorithm>
#include <cstring>

#include "codepage/internal/Cp1251Table.h"
#include "codepage/Unicode.h"

namespace codepage {

namespace {

// After a fast run stops, the careful path takes this many bytes before the
// fast one tries again: a dash or a № every few hundred bytes is common, so
// the fast path is given back the text soon.
constexpr std::size_t CarefulStep = 8;

// After the vector path stops, the pair path takes this many bytes.
constexpr std::size_t VectorStep = 16;

// The fast path looks at each byte together with the one before it, which
// is enough for ASCII and for every two-byte character: that covers Russian
// text but for the dashes, quotes and № of the three-byte range. A
// character is written at its last byte; its lead writes nothing. One entry
// per pair holds what to write:
//   bits 0..31   the bytes, ready to store
//   bit 32       not a case the fast path knows: left to the careful path
//   bits 56..63  how many of the bytes count
// Judging a continuation byte by the byte before it catches a stray one as
// well as a lead without its continuation.
constexpr std::uint64_t Unsure = std::uint64_t{1} << 32;
constexpr int LengthShift = 56;
// A block the fast path cannot vouch for is done again carefully, and a
// dash or № comes every few hundred bytes: small blocks waste the least.
constexpr std::size_t BlockSize = 8;
static_assert(BlockSize % 8 == 0);

bool IsTwoByteLead(unsigned char b) { return b >= 0xC2 && b <= 0xDF; }

std::uint64_t PairEntry(const std::function<std::uint64_t(unsigned char)>& form, unsigned char before,
                        unsigned char b) {
    const auto write = [&form](int byte) {
        const std::uint64_t written = form(static_cast<unsigned char>(byte));
        if (written == 0) return Unsure;
        return (written & 0xFFFFFFFFu) | ((written >> 32) << LengthShift);
    };
    if (IsTwoByteLead(before)) {
        if (!IsUtf8Continuation(b)) return Unsure;
        const int byte = detail::FromUnicode(((before & 0x1Fu) << 6) | (b & 0x3Fu));
        return byte >= 0 ? write(byte) : Unsure;
    }
    if (b < 0x80) return write(b);
    if (IsTwoByteLead(b)) return 0;
    return Unsure;
}

void Store(char* out, std::uint64_t entry) {
    const auto bytes = static_cast<std::uint32_t>(entry);
    std::memcpy(out, &bytes, 4);
}

}  // namespace

std::unique_ptr<const std::uint64_t[]> Utf8ToCp1251Converter::PairTable(const ByteForm& form) {
    auto entries = std::make_unique<std::uint64_t[]>(65536);
    for (std::size_t i = 0; i < 65536; ++i)
        entries[i] = PairEntry(form, static_cast<unsigned char>(i & 0xFF), static_cast<unsigned char>(i >> 8));
    return entries;
}

// The plain conversion writes each byte as itself.
Utf8ToCp1251Converter::Utf8ToCp1251Converter(Utf8Path path)
    : pairs_([] {
          static const auto identity = PairTable([](unsigned char byte) { return byte | std::uint64_t{1} << 32; });
          return identity.get();
      }()),
      path_(path) {}

// Converts whole blocks without a branch per character: every byte stores
// four bytes, and only a character's last byte moves the output on. Stops at
// a character's end, before a block it cannot vouch for or near the end.
std::size_t Utf8ToCp1251Converter::FastRun(const unsigned char* p, std::size_t i, std::size_t n, char*& out) const {
    const std::uint64_t* const pairs = pairs_;
    std::uint64_t flags = 0;
    char* o = out;
    const auto step = [&](unsigned pair) {
        const std::uint64_t entry = pairs[pair];
        Store(o, entry);
        o += entry >> LengthShift;
        flags |= entry;
    };
    const std::size_t start = i;
    while (i + BlockSize <= n) {
        o = out;
        flags = 0;
        // Whole words in registers: the stores through o could otherwise
        // alias the input and force every byte to be read again.
        for (std::size_t j = i; j < i + BlockSize; j += 8) {
            std::uint64_t word;
            std::memcpy(&word, p + j - 1, 8);
            const unsigned last = p[j + 7];
            for (unsigned k = 0; k < 56; k += 8) step(static_cast<unsigned>(word >> k) & 0xFFFF);
            step(static_cast<unsigned>(word >> 56) | (last << 8));
        }
        if ((flags & Unsure) != 0) break;
        out = o;
        i += BlockSize;
    }
    // A lead at the very end has written nothing yet: its character is the
    // careful path's to finish.
    if (i > start && IsTwoByteLead(p[i - 1])) --i;
    return i;
}

void Utf8ToCp1251Converter::Fail(const unsigned char* bytes, std::size_t count, char32_t code, TextPlace place) const {
    if (count != 0) throw TextFault::NotUtf8(bytes, count, false, place);
    throw TextFault::At(NoWindows1251Form(code, shownIn_), place);
}

TextPlace Utf8ToCp1251Converter::Locate(std::string_view input, std::size_t offset) const {
    const char* const first = input.data();
    const char* const end = first + offset;
    TextPlace position{line_, column_ + 1};
    const char* lineStart = first;
    // Line breaks are few, so jumping from one to the next beats counting
    // bytes. An empty piece may have no data at all, which memchr must not see.
    while (lineStart < end) {
        const void* found = std::memchr(lineStart, '\n', static_cast<std::size_t>(end - lineStart));
        if (found == nullptr) break;
        lineStart = static_cast<const char*>(found) + 1;
        ++position.Line;
        position.Column = 1;
    }
    for (const char* c = lineStart; c < end; ++c) position.Column += !IsUtf8Continuation(static_cast<unsigned char>(*c));
    return position;
}

// Lines and columns are counted once per piece, apart from the conversion,
// which then only has to convert.
void Utf8ToCp1251Converter::Advance(std::string_view input) {
    const TextPlace end = Locate(input, input.size());
    line_ = end.Line;
    column_ = end.Column - 1;
}

// Finishes a character whose first bytes came with an earlier piece. Returns
// how many bytes of input it took.
std::size_t Utf8ToCp1251Converter::CompletePending(std::string_view input, char*& out) {
    unsigned char bytes[4];
    std::memcpy(bytes, pending_, pendingSize_);
    const std::size_t taken = std::min(input.size(), 4 - pendingSize_);
    std::memcpy(bytes + pendingSize_, input.data(), taken);
    char32_t code = 0;
    const int length = DecodeUtf8(bytes, pendingSize_ + taken, code);
    // The lead byte was the last character counted before this piece.
    const TextPlace start{line_, column_};
    if (length < 0) Fail(bytes, static_cast<std::size_t>(-length), 0, start);
    if (length == 0) {
        std::memcpy(pending_ + pendingSize_, input.data(), taken);
        pendingSize_ += taken;
        return taken;
    }
    const int byte = detail::FromUnicode(code);
    if (byte < 0) Fail(nullptr, 0, code, start);
    Put(static_cast<unsigned char>(byte), out);
    const std::size_t used = static_cast<std::size_t>(length) - pendingSize_;
    pendingSize_ = 0;
    return used;
}

// Character by character, every case: converts the characters that begin
// before limit, keeps a character cut off by the end of input, and throws at
// the first fault.
std::size_t Utf8ToCp1251Converter::CarefulRun(std::string_view input, std::size_t i, std::size_t limit, char*& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t n = input.size();
    while (i < limit) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            Put(lead, out);
            ++i;
            continue;
        }
        char32_t code = 0;
        const int length = DecodeUtf8(p + i, n - i, code);
        if (length < 0) Fail(p + i, static_cast<std::size_t>(-length), 0, Locate(input, i));
        if (length == 0) {
            pendingSize_ = n - i;
            std::memcpy(pending_, p + i, pendingSize_);
            return n;
        }
        const int byte = detail::FromUnicode(code);
        if (byte < 0) Fail(nullptr, 0, code, Locate(input, i));
        Put(static_cast<unsigned char>(byte), out);
        i += static_cast<std::size_t>(length);
    }
    return i;
}

std::size_t Utf8ToCp1251Converter::Convert(std::string_view input, char* const first) {
    char* out = first;
    const auto* p = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t n = input.size();
    // An empty piece finishes nothing, and may have no data to copy from.
    std::size_t i = pendingSize_ != 0 && n != 0 ? CompletePending(input, out) : 0;
    if (i == 0 && n != 0) i = CarefulRun(input, 0, 1, out);  // a fast run looks at the byte before it
    // A vector path stops only at a fault, at a character without a byte,
    // or near the end: the pair path takes a little and gives the text back
    // soon. The careful path is needed only where the pair path stops short.
    const bool vector = path_ != Utf8Path::Plain;
    while (i < n) {
        i = LetterRun(p, i, n, out);
        const std::size_t limit = vector ? std::min(n, i + VectorStep) : n;
        const std::size_t fast = FastRun(p, i, limit, out);
        i = fast == i || fast + BlockSize <= limit ? CarefulRun(input, fast, std::min(n, fast + CarefulStep), out) : fast;
    }
    Advance(input);
    return static_cast<std::size_t>(out - first);
}

void Utf8ToCp1251Converter::Feed(std::string_view input, std::string& output) {
    const std::size_t start = output.size();
    output.resize(start + Room(input.size()));
    output.resize(start + Convert(input, output.data() + start));
}

void Utf8ToCp1251Converter::Finish() {
    if (pendingSize_ == 0) return;
    throw TextFault::NotUtf8(pending_, pendingSize_, true, {line_, column_});
}

}  // namespace codepage
