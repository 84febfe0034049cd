#pragma once

#include <exception>
#include <iostream>

namespace host {

// Whatever escapes a program's body (out of memory, a broken standard stream)
// ends it with a message and status 1, not with an abort.
template <typename Body>
int GuardedMain(Body&& body, int argc, char** argv) {
    try {
        return body(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "confectory: internal error: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace host
