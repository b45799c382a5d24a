#include "platform/system/user_settings.h"

namespace klikomat {

namespace {

// Kept for the process's life only: a store in the user's profile is still to come.
UserRunKeys& Kept() {
    static UserRunKeys keys;
    return keys;
}

}  // namespace

UserRunKeys LoadUserRunKeys() {
    return Kept();
}

void SaveUserRunKeys(const UserRunKeys& keys) {
    Kept() = keys;
}

}  // namespace klikomat
