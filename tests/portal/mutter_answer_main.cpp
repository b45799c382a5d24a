// mutter_answer allow|refuse: answers the remote-desktop portal's dialog on
// the mutter of $DBUS_SESSION_BUS_ADDRESS with a pointer of mutter's own,
// prints "answered", and keeps that pointer until its standard input closes
// (mutter would drop the next press of the other pointers if it went).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "tests/support/mutter_pointer.h"

int main(int argc, char** argv) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (argc != 2 || address == nullptr || (std::strcmp(argv[1], "allow") != 0 && std::strcmp(argv[1], "refuse") != 0)) {
        std::fprintf(stderr, "usage: DBUS_SESSION_BUS_ADDRESS=... mutter_answer allow|refuse\n");
        return 2;
    }
    try {
        klikomat::testing::MutterPointer pointer(address);
        if (std::strcmp(argv[1], "allow") == 0) {
            pointer.GiveConsent();
        } else {
            pointer.RefuseConsent();
        }
        std::printf("answered\n");
        std::fflush(stdout);
        for (std::string line; std::getline(std::cin, line);) {
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mutter_answer: %s\n", error.what());
        return 1;
    }
    return 0;
}
