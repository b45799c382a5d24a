#include "platform/portal/portal_session.h"

#include <gio/gunixfdlist.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "model/configuration_file.h"
#include "platform/input/desktop_input.h"
#include "platform/portal/desktop_input.h"
#include "platform/portal/desktop_quirks.h"
#include "platform/posix/safe_save.h"

namespace klikomat {

namespace {

constexpr char kRemoteDesktop[] = "org.freedesktop.portal.RemoteDesktop";
constexpr char kScreenCast[] = "org.freedesktop.portal.ScreenCast";

constexpr std::uint32_t kPointerDevice = 2;
constexpr std::uint32_t kMonitorSource = 1;
constexpr std::uint32_t kCursorHidden = 1;
constexpr std::uint32_t kCursorMetadata = 4;
// Restored until the user revokes it in the desktop's settings.
constexpr std::uint32_t kPersistUntilRevoked = 2;
constexpr std::uint32_t kFirstVersionWithRestore = 2;
constexpr std::uint32_t kFirstVersionWithInputStream = 2;
// How long the compositor may take to hand the stream's pointer over.
constexpr std::chrono::seconds kInputStreamLimit{5};
// How far a wheel moves for a notch in Wayland's axis units.
constexpr double kWheelNotchDistance = 15.0;

constexpr int kNotifyTimeoutMs = 1000;


std::optional<std::string> StringOption(GVariant* dictionary, const char* key) {
    const gchar* value = nullptr;
    if (dictionary == nullptr || !g_variant_lookup(dictionary, key, "&s", &value)) {
        // Some portals hand object paths where others hand strings.
        if (dictionary == nullptr || !g_variant_lookup(dictionary, key, "&o", &value)) return std::nullopt;
    }
    return std::string(value);
}

}  // namespace

void RemoveRestoreToken() {
    std::error_code error;
    std::filesystem::remove(PortalRestoreTokenFile(), error);
}

std::optional<std::string> ReadRestoreToken() {
    std::ifstream in(PortalRestoreTokenFile());
    std::string token;
    if (!std::getline(in, token) || token.empty()) return std::nullopt;
    return token;
}

// The token lets a later run control the pointer without asking: the file is
// the user's alone. Saved as a program file is, so that a run dying halfway
// leaves the previous token, never half of one.
void SaveRestoreToken(const std::string& token) {
    const std::filesystem::path file = PortalRestoreTokenFile();
    std::error_code error;
    std::filesystem::create_directories(file.parent_path().parent_path(), error);
    mkdir(file.parent_path().c_str(), 0700);
    try {
        SaveFileSafely(token + "\n", file.string(), S_IRUSR | S_IWUSR);
    } catch (const ConfigurationFileError&) {
        // Not kept: the next run asks the user again.
    }
}

namespace {

constexpr char kPermissionStore[] = "org.freedesktop.impl.portal.PermissionStore";
constexpr char kPermissionStorePath[] = "/org/freedesktop/impl/portal/PermissionStore";
// The portal keeps what a restore token restores in this table, by token.
constexpr char kRemoteDesktopTable[] = "remote-desktop";

// Whether the portal's permission store holds what the token restores: not
// there, the token was revoked or was never this desktop's. Nothing when the
// store does not answer.
std::optional<bool> PermissionStoreKnows(GDBusConnection* bus, const std::string& token) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kPermissionStore, kPermissionStorePath, kPermissionStore, "Lookup",
        g_variant_new("(ss)", kRemoteDesktopTable, token.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        &error);
    if (reply != nullptr) {
        g_variant_unref(reply);
        return true;
    }
    gchar* name = g_dbus_error_get_remote_error(error);
    const bool notFound = name != nullptr && g_str_has_suffix(name, ".NotFound");
    g_free(name);
    g_clear_error(&error);
    if (notFound) return false;
    return std::nullopt;
}

// The kept token, where the desktop would restore its session with it. One
// it would refuse (not text, or unknown to its permission store) is removed
// and not sent: the desktop asks again, and the new token replaces it.
std::optional<std::string> UsableRestoreToken(GDBusConnection* bus) {
    const std::optional<std::string> token = ReadRestoreToken();
    if (!token) {
        // An empty file is a token lost, nothing to keep.
        RemoveRestoreToken();
        return std::nullopt;
    }
    if (!g_utf8_validate(token->data(), static_cast<gssize>(token->size()), nullptr) ||
        PermissionStoreKnows(bus, *token) == false) {
        RemoveRestoreToken();
        return std::nullopt;
    }
    return token;
}

std::vector<PortalStream> ParseStreams(GVariant* results) {
    std::vector<PortalStream> streams;
    GVariant* list = results != nullptr ? g_variant_lookup_value(results, "streams", G_VARIANT_TYPE("a(ua{sv})"))
                                        : nullptr;
    if (list == nullptr) return streams;
    GVariantIter iter;
    g_variant_iter_init(&iter, list);
    std::uint32_t node = 0;
    GVariant* properties = nullptr;
    while (g_variant_iter_next(&iter, "(u@a{sv})", &node, &properties)) {
        PortalStream stream;
        stream.node = node;
        std::int32_t x = 0;
        std::int32_t y = 0;
        if (g_variant_lookup(properties, "position", "(ii)", &x, &y)) stream.position = {x, y};
        if (g_variant_lookup(properties, "size", "(ii)", &x, &y)) stream.size = {x, y};
        g_variant_unref(properties);
        if (stream.size.width > 0 && stream.size.height > 0) streams.push_back(stream);
    }
    g_variant_unref(list);
    return streams;
}

}  // namespace

std::filesystem::path PortalRestoreTokenFile() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::filesystem::path base;
    // Relative paths are invalid there and ignored.
    if (state != nullptr && *state == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home != nullptr ? home : "") / ".local" / "state";
    }
    return base / "klikomat" / "portal-restore-token";
}

PortalSession::PortalSession(const std::function<void(const std::string&)>& showStatus) try {
    const std::optional<std::uint32_t> version = m_portal.Version(kRemoteDesktop);
    if (!version) {
        throw DesktopUnavailable(
            "Klikomat: no desktop portal with remote desktop support answers on the session bus "
            "(org.freedesktop.portal.RemoteDesktop).");
    }
    const bool restorable = *version >= kFirstVersionWithRestore;
    const std::uint32_t cursorModes = m_portal.UintProperty(kScreenCast, "AvailableCursorModes").value_or(0);
    m_cursorMetadata = (cursorModes & kCursorMetadata) != 0;

    const std::string sessionToken = m_portal.NewToken();
    PortalResponse created = m_portal.Request(kRemoteDesktop, "CreateSession", [&](const char* token) {
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
        g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(sessionToken.c_str()));
        return g_variant_new("(a{sv})", &options);
    });
    const std::optional<std::string> handle = StringOption(created.results.get(), "session_handle");
    if (created.code != 0 || !handle) {
        throw DesktopUnavailable("Klikomat: the desktop portal refused to open a remote desktop session.");
    }
    m_handle = *handle;
    m_closedSubscription = m_portal.Subscribe("org.freedesktop.portal.Session", "Closed", m_handle.c_str(),
                                              [this](GVariant*) {
                                                  m_closed = true;
                                                  m_closedSignal.Raise();
                                              });

    // The backend that serves the session is on the bus once it is created.
    m_quirks = QuirksOfDesktop(m_portal);
    std::optional<std::string> restoreToken = restorable ? UsableRestoreToken(m_portal.Bus()) : std::nullopt;
    const auto selectDevices = [&] {
        return m_portal.Request(kRemoteDesktop, "SelectDevices", [&](const char* token) {
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
            g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(kPointerDevice));
            if (restorable) {
                g_variant_builder_add(&options, "{sv}", "persist_mode", g_variant_new_uint32(kPersistUntilRevoked));
                if (restoreToken) {
                    g_variant_builder_add(&options, "{sv}", "restore_token",
                                          g_variant_new_string(restoreToken->c_str()));
                }
            }
            return g_variant_new("(oa{sv})", m_handle.c_str(), &options);
        });
    };
    PortalResponse devices;
    try {
        devices = selectDevices();
    } catch (const PortalError&) {
        if (!restoreToken) throw;
        // The desktop refused the token itself (GNOME 48: "Restore token is
        // not a valid UUID string"): asked again without it, and once that
        // works the token is the one at fault.
        restoreToken.reset();
        devices = selectDevices();
        RemoveRestoreToken();
    }
    if (devices.code != 0) throw DesktopUnavailable("Klikomat: the desktop portal offers no pointer to control.");

    // Absolute motion is relative to a screen cast: every monitor is cast.
    PortalResponse sources = m_portal.Request(kScreenCast, "SelectSources", [&](const char* token) {
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
        g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(kMonitorSource));
        g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(TRUE));
        g_variant_builder_add(&options, "{sv}", "cursor_mode",
                              g_variant_new_uint32(m_cursorMetadata ? kCursorMetadata : kCursorHidden));
        return g_variant_new("(oa{sv})", m_handle.c_str(), &options);
    });
    if (sources.code != 0) throw DesktopUnavailable("Klikomat: the desktop portal offers no monitor to cast.");

    // The portal tells nobody whether its question shows: it does unless a
    // token the desktop knows restores the session, or the desktop grants
    // without asking.
    if (!restoreToken && !m_quirks.grantsWithoutAsking) showStatus(kWaitingForPermissionText);
    PortalResponse started = m_portal.Request(kRemoteDesktop, "Start", [&](const char* token) {
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
        return g_variant_new("(osa{sv})", m_handle.c_str(), "", &options);
    });
    if (started.code != 0) throw DesktopUnavailable(kPermissionRefusedText);

    std::uint32_t granted = 0;
    g_variant_lookup(started.results.get(), "devices", "u", &granted);
    if ((granted & kPointerDevice) == 0) throw DesktopUnavailable(kPointerNotGrantedText);
    m_streams = ParseStreams(started.results.get());
    if (m_streams.empty()) {
        throw DesktopUnavailable("Klikomat: the desktop shared no monitor, so Klikomat cannot place the pointer.");
    }
    if (const std::optional<std::string> token = StringOption(started.results.get(), "restore_token")) {
        SaveRestoreToken(*token);
    }
    if (*version >= kFirstVersionWithInputStream) ConnectInputStream();
} catch (const PortalError& error) {
    // A session half made goes with the connection.
    throw DesktopUnavailable(std::string("Klikomat: the desktop portal failed: ") + error.what() + ".");
}

ClosedSignal::ClosedSignal() : m_descriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ClosedSignal::~ClosedSignal() {
    if (m_descriptor >= 0) close(m_descriptor);
}

void ClosedSignal::Raise() const {
    const std::uint64_t one = 1;
    if (m_descriptor >= 0) [[maybe_unused]] const ssize_t written = write(m_descriptor, &one, sizeof one);
}

PortalSession::~PortalSession() {
    // The stream goes first, while the session it belongs to is still open.
    m_ei.reset();
    if (m_closedSubscription != 0) m_portal.Unsubscribe(m_closedSubscription);
    if (m_handle.empty() || m_closed) return;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(m_portal.Bus(), kPortalBusName, m_handle.c_str(),
                                                  "org.freedesktop.portal.Session", "Close", nullptr, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, kNotifyTimeoutMs, nullptr, &error);
    if (reply != nullptr) g_variant_unref(reply);
    g_clear_error(&error);
}

void PortalSession::Notify(const char* method, GVariant* parameters) {
    if (m_closed) {
        g_variant_unref(g_variant_ref_sink(parameters));
        return;
    }
    // Each event waits for its reply: sent back to back, a press was seen to
    // overtake the move to its place on its way through the portal. The reply
    // also means the event is on its way when a burst's pause starts.
    try {
        m_portal.Call(kRemoteDesktop, method, parameters, nullptr, kNotifyTimeoutMs);
    } catch (const PortalError&) {
        // The session ended under us; its Closed signal tells.
    }
}

void PortalSession::ConnectInputStream() {
    // Asked for only where it can be spoken: the portal may refuse the
    // Notify* calls of a session that has a stream.
    if (LoadEi() == nullptr) return;
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    GUnixFDList* fds = nullptr;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        m_portal.Bus(), kPortalBusName, kPortalObjectPath, kRemoteDesktop, "ConnectToEIS",
        g_variant_new("(oa{sv})", m_handle.c_str(), &options), G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr, &fds, nullptr, &error);
    if (reply == nullptr) {
        // A desktop whose portal has the call but no stream behind it.
        g_clear_error(&error);
        return;
    }
    gint32 index = -1;
    g_variant_get(reply, "(h)", &index);
    g_variant_unref(reply);
    const int fd = fds != nullptr ? g_unix_fd_list_get(fds, index, nullptr) : -1;
    if (fds != nullptr) g_object_unref(fds);
    if (fd >= 0) m_ei = EiPointer::Connect(fd, kInputStreamLimit);
}

void PortalSession::MovePointer(const PortalStream& stream, double x, double y) {
    if (m_ei) {
        if (!m_closed) m_ei->MoveTo(stream.position.x + x, stream.position.y + y);
        return;
    }
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    Notify("NotifyPointerMotionAbsolute",
           g_variant_new("(oa{sv}udd)", m_handle.c_str(), &options, stream.node, x, y));
}

void PortalSession::Button(std::int32_t linuxCode, bool pressed) {
    if (m_ei) {
        if (!m_closed) m_ei->Button(static_cast<std::uint32_t>(linuxCode), pressed);
        return;
    }
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    Notify("NotifyPointerButton",
           g_variant_new("(oa{sv}iu)", m_handle.c_str(), &options, linuxCode, pressed ? 1u : 0u));
}

void PortalSession::ScrollSteps(Axis axis, std::int32_t steps) {
    if (m_ei) {
        if (!m_closed) m_ei->Scroll(axis == Axis::Horizontal ? steps : 0, axis == Axis::Vertical ? steps : 0);
        return;
    }
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    if (!m_quirks.wheelAsPlainAxis) {
        Notify("NotifyPointerAxisDiscrete", g_variant_new("(oa{sv}ui)", m_handle.c_str(), &options,
                                                          static_cast<std::uint32_t>(axis), steps));
        return;
    }
    // The distance a wheel's notches move, in one finished scroll; where
    // discrete steps would move a fifteenth of it, and the other way up.
    g_variant_builder_add(&options, "{sv}", "finish", g_variant_new_boolean(TRUE));
    const double distance = kWheelNotchDistance * steps;
    const double dx = axis == Axis::Horizontal ? distance : 0.0;
    const double dy = axis == Axis::Vertical ? -distance : 0.0;
    Notify("NotifyPointerAxis", g_variant_new("(oa{sv}dd)", m_handle.c_str(), &options, dx, dy));
}

void PortalSession::SetSeenPointer(std::optional<ScreenPoint> position) {
    std::lock_guard lock(m_seenMutex);
    m_seen = position;
}

void PortalSession::PointerPlaced(ScreenPoint position) {
    SetSeenPointer(position);
    if (m_onPlaced) m_onPlaced();
}

std::optional<ScreenPoint> PortalSession::SeenPointer() const {
    std::lock_guard lock(m_seenMutex);
    return m_seen;
}

PortalTarget TargetFor(const std::vector<PortalStream>& streams, ScreenPoint pixel) {
    PortalTarget best;
    std::int64_t bestDistance = -1;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const PortalStream& s = streams[i];
        const std::int64_t x = std::clamp<std::int64_t>(pixel.x, s.position.x, s.position.x + s.size.width - 1);
        const std::int64_t y = std::clamp<std::int64_t>(pixel.y, s.position.y, s.position.y + s.size.height - 1);
        const std::int64_t dx = x - pixel.x;
        const std::int64_t dy = y - pixel.y;
        const std::int64_t distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = {i, static_cast<double>(x - s.position.x), static_cast<double>(y - s.position.y)};
        }
    }
    return best;
}

ScreenSize LayoutExtent(const std::vector<PortalStream>& streams) {
    ScreenSize extent;
    for (const PortalStream& s : streams) {
        extent.width = std::max(extent.width, s.position.x + s.size.width);
        extent.height = std::max(extent.height, s.position.y + s.size.height);
    }
    return extent;
}

int PortalSession::OpenPipeWireRemote() {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    GUnixFDList* fds = nullptr;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        m_portal.Bus(), kPortalBusName, kPortalObjectPath, kScreenCast, "OpenPipeWireRemote",
        g_variant_new("(oa{sv})", m_handle.c_str(), &options), G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr, &fds, nullptr, &error);
    if (reply == nullptr) {
        g_clear_error(&error);
        return -1;
    }
    gint32 index = -1;
    g_variant_get(reply, "(h)", &index);
    g_variant_unref(reply);
    const int fd = fds != nullptr ? g_unix_fd_list_get(fds, index, nullptr) : -1;
    if (fds != nullptr) g_object_unref(fds);
    return fd;
}

}  // namespace klikomat
