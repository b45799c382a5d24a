#pragma once

#include <string>

namespace klikomat {

// Saves text to path as SaveConfigurationFile saves a program
// (platform/system/configuration_store.h): a new file beside it, flushed and
// put in its place, so that a failure leaves the previous file whole. Throws
// ConfigurationFileError (model/configuration_file.h) naming path.
void SaveFileSafely(const std::string& text, const std::string& path);

}  // namespace klikomat
