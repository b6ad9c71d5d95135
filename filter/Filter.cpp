#include "filter/Filter.h"

#include "codepage/Ascii.h"
#include "codepage/Cp1251.h"
#include "encoder/EncodeForLua.h"

namespace filter {

Filter::Filter(const FilterOptions& options) : options_(options) { ChooseWay(); }

void Filter::ChooseWay() {
    cp1251Escapes_.reset();
    utf8ByteEscapes_.reset();
    if (options_.Encodings.Strings == Encoding::Utf8 && !options_.Decode)
        utf8ByteEscapes_.emplace(options_.Encodings.From);
    else if (options_.Encodings.From == Encoding::Utf8 && !options_.Decode)
        cp1251Escapes_.emplace(options_.Encodings.To);
    converter_.NameCharactersIn(options_.Encodings.To);
}

// A way made anew counts lines from here, which matters only for the places
// of UTF-8 faults, and a text read as windows-1251 has none; the escape
// decoder and the converter keep what they hold and have counted.
void Filter::ReadAs(Encoding from, Encoding to) {
    if (from == options_.Encodings.From && to == options_.Encodings.To) return;
    options_.Encodings.From = from;
    options_.Encodings.To = to;
    ChooseWay();
}

std::string_view Filter::Emit() {
    output_.clear();
    if (options_.Encodings.To == Encoding::Utf8) {
        codepage::AppendCp1251AsUtf8(output_, converted_);
        converted_.clear();
        return output_;
    }
    return converted_;
}

// Escapes of UTF-8 bytes: the text goes to UTF-8 first, since the escapes
// it holds are ASCII in either encoding, and the decoded bytes go to To.
std::string_view Filter::DecodeUtf8Strings(std::string_view input, bool last) {
    if (options_.Encodings.From == Encoding::Cp1251) {
        utf8_.clear();
        codepage::AppendCp1251AsUtf8(utf8_, input);
        input = utf8_;
    }
    converted_.clear();
    if (last)
        decoder_.Finish(converted_);
    else
        decoder_.Feed(input, converted_);
    if (options_.Encodings.To == Encoding::Utf8) {
        // To may yet become windows-1251; the converter then names places in
        // what was written, so it must have counted the lines written so far.
        if (options_.Guessing && !wroteBeyondAscii_) {
            wroteBeyondAscii_ = !codepage::IsAscii(converted_);
            if (!wroteBeyondAscii_) converter_.Feed(converted_, output_);
            output_.clear();
        }
        return converted_;
    }
    output_.clear();
    converter_.Feed(converted_, output_);
    if (last) converter_.Finish();
    return output_;
}

std::string_view Filter::Feed(std::string_view input) {
    if (cp1251Escapes_) return cp1251Escapes_->Feed(input);
    if (utf8ByteEscapes_) return utf8ByteEscapes_->Feed(input);
    if (options_.Decode && options_.Encodings.Strings == Encoding::Utf8) return DecodeUtf8Strings(input, false);
    std::string_view ansi = input;
    if (options_.Encodings.From == Encoding::Utf8) {
        ansi_.clear();
        converter_.Feed(input, ansi_);
        ansi = ansi_;
    }
    converted_.clear();
    if (options_.Decode)
        decoder_.Feed(ansi, converted_);
    else
        AppendEncodedForLua(converted_, ansi);
    return Emit();
}

std::string_view Filter::Finish() {
    if (cp1251Escapes_) {
        cp1251Escapes_->Finish();
        return {};
    }
    if (utf8ByteEscapes_) {
        utf8ByteEscapes_->Finish();
        return {};
    }
    if (options_.Decode && options_.Encodings.Strings == Encoding::Utf8) return DecodeUtf8Strings({}, true);
    if (options_.Encodings.From == Encoding::Utf8) converter_.Finish();
    converted_.clear();
    if (options_.Decode) decoder_.Finish(converted_);
    return Emit();
}

}  // namespace filter
