/*
 * Turns the result of a grab into the sentence for the user, empty when the key was grabbed.
 */
#include "platform/stop_key.h"

namespace klikomat {

std::string StopKey::DescribeFailure(GrabResult result) const {
    switch (result) {
    case GrabResult::Grabbed:
        return {};
    case GrabResult::Taken:
        return "Stop key " + m_name + " is taken by another program";
    case GrabResult::Unavailable:
        return WhyUnavailable();
    }
    return {};
}

}  // namespace klikomat
