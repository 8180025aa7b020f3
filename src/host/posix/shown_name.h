#pragma once

#include <string>

#include "host/file_system.h"

namespace vortelin {

// Sets the directory that relative names are shown from in messages: the
// directory of -C as it was given, from which vortelin was started; empty
// (the start) for the working directory itself.
void showNamesFrom(std::string directory);

// How a message names `name` on the host (FileSystem::show): each part
// that stands on disk as its directory lists it, found as the lookup of
// `spelling` finds it (given: an open; full: a rename); a part that does
// not stand as the name spells it; relative names led by the directory of
// showNamesFrom().
// Whether the last part is looked up, or shown as the name spells it: the
// new name of a rename, which is to stand so whatever stands in other case.
enum class LastPart { asListed, asSpelled };
ShownName shownNameOf(const DosPath& name, Spelling spelling,
                      LastPart last = LastPart::asListed);

// The shown path of the directory that holds the last part of `name`.
std::string shownDirectoryOf(const DosPath& name, Spelling spelling);

}  // namespace vortelin
