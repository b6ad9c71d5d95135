// vornelik-encode: the program over the operating system it was built for.
#include <string>
#include <vector>

#include "cli/NativeSystem.h"
#include "cli/Program.h"

int main(int argc, char** argv) {
    return cli::RunProgram(cli::NativeSystem(), std::vector<std::string>(argv + 1, argv + argc));
}
