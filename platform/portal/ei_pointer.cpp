/*
 * Turns pointer moves, button changes and wheel notches into libei events on a stream already
 * opened to the compositor. Connect sets up the context, then alternates waiting and Dispatch
 * until usable devices have been resumed. Dispatch feeds each queued event to Handle, which keeps
 * the device list that With chooses from. Each sending method dispatches first, picks a device and
 * closes its event with a frame; with no suitable device it sends nothing.
 */
#include "platform/portal/ei_pointer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace klikomat {

std::unique_ptr<EiPointer> EiPointer::Connect(int stream, std::chrono::milliseconds limit) {
    const EiLibrary* lib = LoadEi();
    if (lib == nullptr) {
        close(stream);
        return nullptr;
    }
    struct ei* context = lib->newSender(nullptr);
    if (context == nullptr) {
        close(stream);
        return nullptr;
    }
    // The library would write its warnings (a stream the desktop closed
    // first) to our standard error, between the lines the user reads.
    lib->logSetHandler(context, [](struct ei*, int, const char*, struct ei_log_context*) {});
    lib->configureName(context, "Klikomat");
    // From here the object owns the context, so each early return below releases it through the
    // destructor.
    std::unique_ptr<EiPointer> pointer(new EiPointer(*lib, context));
    if (lib->setupBackendFd(context, stream) != 0) return nullptr;

    const auto until = std::chrono::steady_clock::now() + limit;
    pollfd readable{.fd = lib->getFd(context), .events = POLLIN, .revents = 0};
    while (!pointer->Ready() && !pointer->m_disconnected) {
        using std::chrono::milliseconds;
        // Worked out anew each round, so a run of events cannot stretch the limit. Fractions are
        // cut off: 0.6 ms left counts as 0 and ends the wait.
        const auto left = std::chrono::duration_cast<milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return nullptr;
        if (poll(&readable, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return nullptr;
        pointer->Dispatch();
    }
    if (pointer->m_disconnected) return nullptr;
    return pointer;
}

EiPointer::~EiPointer() {
    for (Device& d : m_devices) {
        if (d.resumed) m_lib.deviceStopEmulating(d.device);
        m_lib.deviceUnref(d.device);
    }
    m_lib.unref(m_ei);
}

void EiPointer::Dispatch() {
    m_lib.dispatch(m_ei);
    while (struct ei_event* event = m_lib.getEvent(m_ei)) {
        Handle(event);
        m_lib.eventUnref(event);
    }
}

void EiPointer::Handle(struct ei_event* event) {
    struct ei_device* device = m_lib.eventGetDevice(event);
    // Stays at end() for an event that carries no device.
    const auto known = std::find_if(m_devices.begin(), m_devices.end(),
                                    [&](const Device& d) { return device != nullptr && d.device == device; });
    switch (static_cast<EiEventType>(m_lib.eventGetType(event))) {
    case EiEventType::SeatAdded:
        m_lib.seatBindCapabilities(m_lib.eventGetSeat(event), static_cast<int>(EiCapability::PointerAbsolute),
                                   static_cast<int>(EiCapability::Button), static_cast<int>(EiCapability::Scroll),
                                   static_cast<void*>(nullptr));
        break;
    case EiEventType::DeviceAdded:
        // The reference of our own keeps the device alive after Dispatch releases the event. It
        // starts as not resumed, so With passes over it until DeviceResumed.
        if (device != nullptr && known == m_devices.end()) m_devices.push_back({m_lib.deviceRef(device), false});
        break;
    case EiEventType::DeviceRemoved:
        if (known != m_devices.end()) {
            m_lib.deviceUnref(known->device);
            m_devices.erase(known);
        }
        break;
    case EiEventType::DeviceResumed:
        if (known != m_devices.end() && !known->resumed) {
            known->resumed = true;
            // Counts up across all devices, so each start of emulation gets a new number,
            // beginning with 1.
            m_lib.deviceStartEmulating(known->device, ++m_sequence);
        }
        break;
    case EiEventType::DevicePaused:
        // A paused device has stopped emulating; what it is sent is dropped.
        if (known != m_devices.end()) known->resumed = false;
        break;
    case EiEventType::Disconnect:
        m_disconnected = true;
        break;
    default:
        break;
    }
}

// If a button-only device is listed before an absolute pointer that also has buttons, asking for
// Button gives the second, so moves and clicks go through the same device.
struct ei_device* EiPointer::With(EiCapability capability) const {
    struct ei_device* found = nullptr;
    for (const Device& d : m_devices) {
        if (!d.resumed || !m_lib.deviceHasCapability(d.device, static_cast<int>(capability))) continue;
        if (m_lib.deviceHasCapability(d.device, static_cast<int>(EiCapability::PointerAbsolute))) return d.device;
        if (found == nullptr) found = d.device;
    }
    return found;
}

// Marks the events sent before it on this device as one group, complete at this time.
void EiPointer::Frame(struct ei_device* device) {
    m_lib.deviceFrame(device, m_lib.now(m_ei));
}

void EiPointer::MoveTo(double x, double y) {
    // Takes in waiting pauses and removals first, so the choice below rests on the current device
    // states.
    Dispatch();
    if (struct ei_device* device = With(EiCapability::PointerAbsolute)) {
        m_lib.devicePointerMotionAbsolute(device, x, y);
        Frame(device);
    }
}

void EiPointer::Button(std::uint32_t linuxCode, bool pressed) {
    Dispatch();
    if (struct ei_device* device = With(EiCapability::Button)) {
        m_lib.deviceButtonButton(device, linuxCode, pressed);
        Frame(device);
    }
}

void EiPointer::Scroll(std::int32_t right, std::int32_t down) {
    Dispatch();
    if (struct ei_device* device = With(EiCapability::Scroll)) {
        // Two notches up arrive as down = -2 and go out as -240.
        m_lib.deviceScrollDiscrete(device, right * kEiNotch, down * kEiNotch);
        Frame(device);
    }
}

}  // namespace klikomat
