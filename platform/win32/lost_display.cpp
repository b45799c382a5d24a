#include "platform/system/lost_display.h"

namespace klikomat {

// A Windows program's desktop does not go away under it.
void ExitWhenTheDisplayIsLost() {}

}  // namespace klikomat
