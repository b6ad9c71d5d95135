#include "cli/Complaint.h"

#include <cstdio>

namespace cli {

void Complain(std::string_view message) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(Program.size()), Program.data(),
                 static_cast<int>(message.size()), message.data());
}

std::string Located(const std::string& name, codepage::TextPlace place) {
    return name + ":" + std::to_string(place.Line) + ":" + std::to_string(place.Column) + ": ";
}

}  // namespace cli
