#include "Filter.h"

#include "Cp1251.h"
#include "EncodeForLua.h"

Filter::Filter(const FilterOptions& options) : options_(options) {
    if (options.From == Encoding::Utf8 && !options.Decode) escapes_.emplace(options.To);
}

std::string_view Filter::Emit() {
    output_.clear();
    if (options_.To == Encoding::Utf8) {
        codepage::AppendCp1251AsUtf8(output_, converted_);
        converted_.clear();
        return output_;
    }
    return converted_;
}

std::string_view Filter::Feed(std::string_view input) {
    if (escapes_) return escapes_->Feed(input);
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
    if (options_.From == Encoding::Utf8) converter_.Finish();
    converted_.clear();
    if (options_.Decode) decoder_.Finish(converted_);
    return Emit();
}
