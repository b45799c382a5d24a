#pragma once

#include <functional>
#include <memory>

#include "platform/input/position_teacher.h"

namespace klikomat {

class PointerSightings;

// Surfaces over the whole desktop that take the teaching press, on a
// connection of their own to the display server: up while they exist.
class TeachingCovers {
public:
    enum class Outcome { Waiting, Taught, Cancelled };

    virtual ~TeachingCovers() = default;
    // Readable when the server has sent something for Dispatch.
    virtual int Descriptor() const = 0;
    // Handles what the server sent; the outcome once the teaching is over.
    virtual Outcome Dispatch() = 0;
    // Where the press was, in layout coordinates, once Taught.
    virtual ScreenPoint Taught() const = 0;
};

// Covers shown, or nothing where this display server cannot have them.
using CoversMaker = std::function<std::unique_ptr<TeachingCovers>()>;

// Teaching by covers: each Begin shows new ones, taken down when the press's
// release has come, Esc has been pressed on them or the server took them away.
std::unique_ptr<PositionTeacher> OpenCoversPositionTeacher(CoversMaker makeCovers);

// One kind of covers, shown where sightings (when given) hear where the
// pointer was seen over them; nothing where this display server cannot have
// them. Each backend's folder declares its own.
using CoversOpener = std::unique_ptr<TeachingCovers> (*)(PointerSightings* sightings);

}  // namespace klikomat
