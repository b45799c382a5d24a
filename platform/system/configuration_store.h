#pragma once

#include <string>

#include "model/event_program.h"

namespace klikomat {

// Program files on the real file system. Both throw ConfigurationFileError
// (model/configuration_file.h), whose message() is the sentence to show.

// Saves so that a failure leaves the previous file whole wherever the system
// allows it: the program goes to a new file beside the target, given the
// target's owner, group and mode, synced, then renamed over it. Where that
// cannot be done (a directory that takes no new file, a file with other names,
// a rename the system refuses, an owner the caller cannot give) the file is
// rewritten in place, as a plain write would. A symbolic link is followed to
// its target, which is created if missing; the link stays. A file that no one
// may write is refused, even to root; a FIFO or socket is refused without
// waiting; a character device such as /dev/full is written as it is.
void SaveConfigurationFile(const EventProgram& program, const std::string& path);

// Loads all or nothing: program changes only when every read succeeded. Only a
// regular file is read, and it is opened without waiting for anything.
// Returns the sentence naming a setting of the extension block that could not
// be read and kept its default, to be said once; empty when there was none.
std::string LoadConfigurationFile(const std::string& path, EventProgram& program);

}  // namespace klikomat
