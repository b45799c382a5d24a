#pragma once

namespace klikomat {

// Ends the process with "Klikomat: lost the display" and status 1 as soon as
// the toolkit's connection to the X server or the Wayland compositor breaks
// (it went away), in place of the toolkit's own message; the toolkit watches
// its connection all the time, so this comes at once, even in a run's
// day-long wait. Call after the toolkit has opened its display: the handler
// is one for the whole process, and the toolkit sets its own when it
// connects.
void ExitWhenTheDisplayIsLost();

}  // namespace klikomat
