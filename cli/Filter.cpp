/*
 * Sends each piece of input down one route, fixed by the options: a ready-made escaper, the
 * decoder for UTF-8 strings, or windows-1251 text that is decoded or encoded and then handed to
 * Emit. Feed and Finish test the routes in the same order, so the end of the input reaches the
 * objects that saw its pieces.
 */
#include "Filter.h"

#include "Cp1251.h"
#include "EncodeForLua.h"

Filter::Filter(const FilterOptions& options) : options_(options) {
    // Strings is tested first, so utf8Escapes_ is used even when From is Utf8. Neither escaper
    // exists when decoding, or when From and Strings are both Cp1251.
    if (options.Strings == Encoding::Utf8 && !options.Decode)
        utf8Escapes_.emplace(options.From);
    else if (options.From == Encoding::Utf8 && !options.Decode)
        escapes_.emplace(options.To);
}

std::string_view Filter::Emit() {
    output_.clear();
    if (options_.To == Encoding::Utf8) {
        codepage::AppendCp1251AsUtf8(output_, converted_);
        converted_.clear();
        return output_;
    }
    // Either view points into a member buffer that the next Feed or Finish overwrites.
    return converted_;
}

// Escapes of UTF-8 bytes: the text goes to UTF-8 first, since the escapes
// it holds are ASCII in either encoding, and the decoded bytes go to To.
std::string_view Filter::DecodeUtf8Strings(std::string_view input, bool last) {
    if (options_.From == Encoding::Cp1251) {
        utf8_.clear();
        codepage::AppendCp1251AsUtf8(utf8_, input);
        input = utf8_;
    }
    converted_.clear();
    if (last)
        decoder_.Finish(converted_);
    else
        decoder_.Feed(input, converted_);
    if (options_.To == Encoding::Utf8) return converted_;
    output_.clear();
    converter_.Feed(converted_, output_);
    // Comes after the last decoded bytes are fed, or they would miss the converter's closing step.
    if (last) converter_.Finish();
    return output_;
}

std::string_view Filter::Feed(std::string_view input) {
    if (escapes_) return escapes_->Feed(input);
    if (utf8Escapes_) return utf8Escapes_->Feed(input);
    if (options_.Decode && options_.Strings == Encoding::Utf8) return DecodeUtf8Strings(input, false);
    std::string_view ansi = input;
    if (options_.From == Encoding::Utf8) {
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
    if (escapes_) {
        escapes_->Finish();
        return {};
    }
    if (utf8Escapes_) {
        utf8Escapes_->Finish();
        return {};
    }
    if (options_.Decode && options_.Strings == Encoding::Utf8) return DecodeUtf8Strings({}, true);
    if (options_.From == Encoding::Utf8) converter_.Finish();
    converted_.clear();
    if (options_.Decode) decoder_.Finish(converted_);
    return Emit();
}
