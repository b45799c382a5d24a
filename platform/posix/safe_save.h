#pragma once

#include <sys/types.h>

#include <string>

namespace klikomat {

// Saves text to path as SaveConfigurationFile saves a program
// (platform/system/configuration_store.h): a new file beside it, synced and
// renamed over it, so that a failure leaves the previous file whole. A file
// that does not exist yet is created with newFileMode (less the umask); one
// that exists keeps its owner, group and mode. Throws ConfigurationFileError
// (model/configuration_file.h) naming path.
void SaveFileSafely(const std::string& text, const std::string& path, mode_t newFileMode);

}  // namespace klikomat
