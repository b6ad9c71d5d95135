#include "Filter.h"

#include "Cp1251.h"
#include "EncodeForLua.h"

void Filter::Emit(std::string& output) {
    if (options_.To == Encoding::Utf8)
        codepage::AppendCp1251AsUtf8(output, converted_);
    else
        output += converted_;
    converted_.clear();
}

void Filter::Feed(std::string_view input, std::string& output) {
    std::string_view ansi = input;
    if (options_.From == Encoding::Utf8) {
        ansi_.clear();
        converter_.Feed(input, ansi_);
        ansi = ansi_;
    }
    if (options_.Decode) {
        decoder_.Feed(ansi, converted_);
    } else if (options_.To == Encoding::Cp1251) {
        AppendEncodedForLua(output, ansi);  // already the output's form: skip a copy
        return;
    } else {
        AppendEncodedForLua(converted_, ansi);
    }
    Emit(output);
}

void Filter::Finish(std::string& output) {
    if (options_.From == Encoding::Utf8) converter_.Finish();
    if (options_.Decode) decoder_.Finish(converted_);
    Emit(output);
}
