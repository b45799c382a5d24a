/*
 * Sets the calling thread's name, which Linux cuts to 15 bytes.
 */
#include "platform/system/process_name.h"

#include <sys/prctl.h>

namespace klikomat {

void SetProcessName(const char* name) {
    prctl(PR_SET_NAME, name, 0, 0, 0);
}

}  // namespace klikomat
