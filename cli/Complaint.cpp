/*
 * Builds each message whole, newline included, and hands it to the system's standard error in one
 * call.
 */
#include "cli/Complaint.h"

#include "cli/System.h"

namespace cli {

void Complain(std::string_view message) {
    std::string line(Program);
    line.append(": ").append(message).append("\n");
    CurrentSystem().WriteStandardError(line);
}

void Tell(std::string_view line) {
    std::string whole(line);
    whole += '\n';
    CurrentSystem().WriteStandardError(whole);
}

std::string Located(const std::string& name, codepage::TextPlace place) {
    return name + ":" + std::to_string(place.Line) + ":" + std::to_string(place.Column) + ": ";
}

}  // namespace cli
