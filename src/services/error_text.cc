/*
 * Maps an error number to the text that reports show for it, through one switch over the named
 * constants.
 */
#include "services/error_text.h"

namespace vortelin {

// The views refer to string literals, so they stay valid for the whole run, and looking a text up
// allocates nothing, even when the failure is one of memory.
std::string_view errorText(ErrorCode code) {
  // Two constants with the same number would be duplicate cases and would not compile.
  switch (code) {
    case errc::illegalFunctionCall:
      return "Illegal function call";
    case errc::outOfMemory:
      return "Out of memory";
    case errc::outOfStringSpace:
      return "Out of string space";
    case errc::deviceTimeout:
      return "Device timeout";
    case errc::deviceFault:
      return "Device fault";
    case errc::outOfPaper:
      return "Out of paper";
    case errc::fileNotFound:
      return "File not found";
    case errc::fileAlreadyOpen:
      return "File already open";
    case errc::deviceIoError:
      return "Device I/O error";
    case errc::fileAlreadyExists:
      return "File already exists";
    case errc::inputPastEndOfFile:
      return "Input past end of file";
    case errc::badFileName:
      return "Bad file name";
    case errc::deviceUnavailable:
      return "Device unavailable";
    case errc::permissionDenied:
      return "Permission denied";
    case errc::diskNotReady:
      return "Disk not ready";
    case errc::diskMediaError:
      return "Disk-media error";
    case errc::renameAcrossDisks:
      return "Rename across disks";
    case errc::pathFileAccessError:
      return "Path/File access error";
    case errc::pathNotFound:
      return "Path not found";
    // Takes every number without a case, 0 and negative ones included, so the text is never empty.
    default:
      return "Unprintable error";
  }
}

}  // namespace vortelin
