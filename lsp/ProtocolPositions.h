// ProtocolPositions: the protocol's positions, ranges and edits, read from JSON and written to it, against our byte offsets.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "lsp/JsonRpc.h"
#include "lsp/LiteralEdits.h"
#include "lsp/TextDocument.h"

namespace lsp {

// Read before the document is looked up, so that bad parameters are told as
// such even for a document that is not open.
Position PositionField(const Json& object, const char* name);
PositionRange RangeField(const Json& object, const char* name);

// One document's byte offsets in the units the client chose, both ways.
class ProtocolPositions {
public:
    ProtocolPositions(const TextDocument& document, PositionEncoding encoding) : document_(document), encoding_(encoding) {}

    std::size_t OffsetOf(Position position) const { return document_.OffsetOf(position, encoding_); }
    // -32602 for a range that ends before it starts.
    ByteRange RangeOf(const PositionRange& range) const;

    Json PositionJson(std::size_t offset) const;
    Json RangeJson(std::size_t begin, std::size_t end) const;
    Json EditsJson(const std::vector<TextEdit>& edits) const;

    // The same JSON written straight into text, for the messages too large
    // to build as JSON values first.
    void AppendPosition(std::string& out, std::size_t offset) const;
    void AppendRange(std::string& out, std::size_t begin, std::size_t end) const;

private:
    const TextDocument& document_;
    PositionEncoding encoding_;
};

}  // namespace lsp
