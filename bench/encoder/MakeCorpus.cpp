// make_corpus: writes the benchmark corpus of the given size in megabytes, as UTF-8 or windows-1251.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/encoder/Corpus.h"

int main(int argc, char** argv) {
    if (argc != 3 || (std::string_view(argv[2]) != "utf-8" && std::string_view(argv[2]) != "cp1251")) {
        std::fprintf(stderr, "usage: make_corpus MEGABYTES utf-8|cp1251 > FILE\n");
        return 2;
    }
    const std::size_t size = std::strtoull(argv[1], nullptr, 10) << 20;
    std::string text = MakeCorpus(size);
    if (std::string_view(argv[2]) == "utf-8") text = codepage::Cp1251ToUtf8(text);
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
