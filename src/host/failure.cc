#include "host/failure.h"

#include <cerrno>
#include <cstring>

namespace vortelin {

namespace {

using enum HostError::Kind;

// The words for each kind of answer when no error number of the system
// gave it.
constexpr std::string_view ownWords[] = {
#define VORTELIN_HOST_ANSWER_WORDS(kind, words) words,
    VORTELIN_HOST_ANSWERS(VORTELIN_HOST_ANSWER_WORDS)
#undef VORTELIN_HOST_ANSWER_WORDS
};

// The kind that each error number of the system stands for; a missing name
// (ENOENT) is told apart by the name it is about, and every other number is
// `other`.
constexpr struct {
  int number;
  HostError::Kind kind;
} kindsOfNumbers[] = {
    {ENOTDIR, pathNotFound},
    {EEXIST, alreadyExists},
    {ENOTEMPTY, alreadyExists},
    {EACCES, accessDenied},
    {EPERM, accessDenied},
    {EISDIR, isDirectory},
    {EAGAIN, sharingOrLock},
#if EWOULDBLOCK != EAGAIN
    {EWOULDBLOCK, sharingOrLock},
#endif
    {ETXTBSY, sharingOrLock},
    {EBUSY, sharingOrLock},
    {ENOLCK, sharingOrLock},
    {EDEADLK, sharingOrLock},
    {EXDEV, crossDevice},
    {ENOMEM, noMemory},
    {ENOSPC, noSpace},
    {EDQUOT, noSpace},
    {EROFS, writeProtected},
    {ENOMEDIUM, driveNotReady},
    {EMEDIUMTYPE, unknownMedia},
    {EIO, deviceFailure},
};

HostError::Kind convert(int error, FailedName name) {
  if (error == ENOENT)
    return name == FailedName::file ? notFound : pathNotFound;
  for (const auto& row : kindsOfNumbers) {
    if (row.number == error) return row.kind;
  }
  return other;
}

std::string pathOfParts(const DosPath& name, std::size_t count,
                        Spelling spelling) {
  std::string path = name.rooted ? "/" : "";
  for (std::size_t i = 0; i < name.climbs; ++i) appendPathPart(path, "..");
  for (std::size_t i = 0; i < count; ++i) {
    appendPathPart(path, spelling == Spelling::given ? name.parts[i].given
                                                     : name.parts[i].full);
  }
  if (!isHostDrive(name.drive)) return std::string{name.drive, ':'} + path;
  return path.empty() ? "." : path;
}

}  // namespace

HostError hostErrorOf(int error, FailedName name) {
  return HostError{convert(error, name), error};
}

std::string_view reasonFor(HostError error) {
  const int number = error.number();
  if (number != 0 && (convert(number, FailedName::file) == error.kind() ||
                      convert(number, FailedName::directory) == error.kind())) {
    // strerror would follow LC_MESSAGES once a locale is set; the
    // description is the same in every locale.
    const char* description = ::strerrordesc_np(number);
    return description != nullptr ? description : std::string_view();
  }
  return ownWords[error.kind()];
}

std::string reasonOf(int error) {
  if (const char* description = ::strerrordesc_np(error)) return description;
  return "Unknown error " + std::to_string(error);
}

void appendPathPart(std::string& path, std::string_view part) {
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(part);
}

std::string linuxPathOf(const DosPath& name, Spelling spelling) {
  return pathOfParts(name, name.parts.size(), spelling);
}

std::string linuxDirectoryOf(const DosPath& name, Spelling spelling) {
  return pathOfParts(name, name.parts.empty() ? 0 : name.parts.size() - 1,
                     spelling);
}

}  // namespace vortelin
