/*
 * Words a failed grab for the user, as a full sentence and in brief. An empty string means there
 * is nothing to tell, as for Grabbed and Absent.
 */
#include "platform/keys/stop_key.h"

namespace klikomat {

std::string StopKey::DescribeFailure(GrabResult result) const {
    switch (result) {
    case GrabResult::Grabbed:
    case GrabResult::Absent:
        return {};
    case GrabResult::Taken:
        return m_what + " " + m_name + " is taken by another program";
    case GrabResult::Unavailable:
        return WhyUnavailable();
    }
    return {};
}

std::string StopKey::DescribeFailureBriefly(GrabResult result) const {
    switch (result) {
    case GrabResult::Grabbed:
    case GrabResult::Absent:
        return {};
    case GrabResult::Taken:
        return m_what + " " + m_name + " is taken";
    case GrabResult::Unavailable:
        // Empty whenever the full sentence is, so that the two forms speak or stay silent
        // together.
        return WhyUnavailable().empty() ? std::string() : m_what + " " + m_name + " cannot be used";
    }
    return {};
}

}  // namespace klikomat
