/*
 * Converts between the protocol's line and character positions and byte offsets, through the
 * document and the encoding the client chose. Input is read into plain positions first and needs a
 * document only in RangeOf; output is either JSON values or text appended directly.
 */
#include "lsp/ProtocolPositions.h"

#include "lsp/JsonText.h"
#include "lsp/Params.h"

namespace lsp {

Position PositionField(const Json& object, const char* name) {
    const Json& position = Field(object, name);
    return {UnsignedField(position, "line"), UnsignedField(position, "character")};
}

PositionRange RangeField(const Json& object, const char* name) {
    const Json& range = Field(object, name);
    return {PositionField(range, "start"), PositionField(range, "end")};
}

ByteRange ProtocolPositions::RangeOf(const PositionRange& range) const {
    const std::size_t begin = OffsetOf(range.Start);
    const std::size_t end = OffsetOf(range.End);
    // Compared as byte offsets, so two positions that land on the same byte make a valid empty
    // range.
    if (end < begin) throw InvalidParams("a range that ends before it starts");
    return {begin, end};
}

Json ProtocolPositions::PositionJson(std::size_t offset) const {
    const Position at = document_.PositionOf(offset, encoding_);
    // The library takes a list of pairs that each start with a string as an object, not as an
    // array.
    return {{"line", at.Line}, {"character", at.Character}};
}

Json ProtocolPositions::RangeJson(std::size_t begin, std::size_t end) const {
    return {{"start", PositionJson(begin)}, {"end", PositionJson(end)}};
}

Json ProtocolPositions::EditsJson(const std::vector<TextEdit>& edits) const {
    // A default Json would be null; this way no edits give an empty array.
    Json list = Json::array();
    for (const TextEdit& edit : edits) list.push_back({{"range", RangeJson(edit.Begin, edit.End)}, {"newText", edit.NewText}});
    return list;
}

// Must keep the same fields as PositionJson. Their order differs, since the library sorts its
// keys, but order has no meaning in a JSON object.
void ProtocolPositions::AppendPosition(std::string& out, std::size_t offset) const {
    const Position at = document_.PositionOf(offset, encoding_);
    out += R"({"line":)";
    AppendJsonNumber(out, at.Line);
    out += R"(,"character":)";
    AppendJsonNumber(out, at.Character);
    out += '}';
}

void ProtocolPositions::AppendRange(std::string& out, std::size_t begin, std::size_t end) const {
    out += R"({"start":)";
    AppendPosition(out, begin);
    out += R"(,"end":)";
    AppendPosition(out, end);
    out += '}';
}

}  // namespace lsp
