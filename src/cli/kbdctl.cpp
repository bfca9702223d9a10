/*
 * Hands the arguments after the program name, with standard output and error, to RunKbdctl.
 */
#include "Kbdctl.h"

#include <iostream>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunKbdctl(args, KbdctlEnvironment::Default(std::cout, std::cerr));
}
