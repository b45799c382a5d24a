#pragma once

// The pointer of a remote-desktop session through the input stream the
// portal hands out (RemoteDesktop.ConnectToEIS, version 2), spoken with
// libei: events go straight to the compositor, without a D-Bus round trip
// each. Private to the portal backend.

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/portal/ei_library.h"

namespace klikomat {

class EiPointer {
public:
    // Speaks libei on the stream (the descriptor is taken, whatever the
    // outcome) and waits, at most for the limit, until the compositor has
    // handed a pointer that moves absolutely and one with buttons. Nothing
    // where libei is not installed, the stream fails or no such pointer
    // comes.
    static std::unique_ptr<EiPointer> Connect(int stream, std::chrono::milliseconds limit);
    ~EiPointer();
    EiPointer(const EiPointer&) = delete;
    EiPointer& operator=(const EiPointer&) = delete;

    // A position in the desktop's layout, as the screen casts place it.
    void MoveTo(double x, double y);
    // A button by its Linux code, down or up.
    void Button(std::uint32_t linuxCode, bool pressed);
    // Wheel notches: down and right are positive.
    void Scroll(std::int32_t right, std::int32_t down);

private:
    struct Device {
        struct ei_device* device = nullptr;
        bool resumed = false;
    };

    EiPointer(const EiLibrary& library, struct ei* context) : m_lib(library), m_ei(context) {}

    // Reads what the compositor sent (seats, devices, pauses) without waiting.
    void Dispatch();
    void Handle(struct ei_event* event);
    // The resumed device with the capability, preferring the absolute pointer.
    struct ei_device* With(EiCapability capability) const;
    bool Ready() const { return With(EiCapability::PointerAbsolute) && With(EiCapability::Button); }
    void Frame(struct ei_device* device);

    const EiLibrary& m_lib;
    struct ei* m_ei;
    std::vector<Device> m_devices;
    std::uint32_t m_sequence = 0;
    bool m_disconnected = false;
};

}  // namespace klikomat
