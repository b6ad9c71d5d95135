#include "cli/System.h"

#include <cstdlib>

namespace cli {

namespace {

System* Current = nullptr;

}  // namespace

System& CurrentSystem() {
    // Only the entry starts the program, and it names the system first.
    if (Current == nullptr) std::abort();
    return *Current;
}

UsingSystem::UsingSystem(System& system) : before_(Current) { Current = &system; }

UsingSystem::~UsingSystem() { Current = before_; }

}  // namespace cli
