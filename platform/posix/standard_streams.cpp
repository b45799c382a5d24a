#include "platform/system/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace klikomat {

std::string FillClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: fd itself, as those below it are open by now.
        const int null = open("/dev/null", O_RDWR);
        if (null < 0) return std::string("Klikomat: cannot open /dev/null for a closed standard stream: ") +
                             std::strerror(errno) + ".";
        if (null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
    return {};
}

}  // namespace klikomat
