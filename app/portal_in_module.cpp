#include "platform/portal/desktop_input.h"
#include "platform/keys/stop_key.h"

// The player module's portal: none of its own. A session that needs the
// portal is handed to the portal module before a backend is chosen (see
// program_modules.h), so these answer only a player that was asked anyway.

namespace klikomat {

namespace {

constexpr char kPortalElsewhere[] = "Klikomat: the remote desktop portal is reached through klikomat-portal.so only.";

}  // namespace

std::optional<std::uint32_t> PortalRemoteDesktopVersion() {
    return std::nullopt;
}

std::unique_ptr<DesktopInput> OpenPortalInput(const std::function<void(const std::string&)>&) {
    throw DesktopUnavailable(kPortalElsewhere);
}

DeferredPortalDesktop OpenDeferredPortalDesktop() {
    throw DesktopUnavailable(kPortalElsewhere);
}

std::unique_ptr<StopKey> OpenPortalStopKey(const std::string&) {
    return nullptr;
}
}  // namespace klikomat
