#pragma once

namespace vortelin {

// The number that identifies a failure, 1 to 255.
using ErrorCode = int;

// The numbers this program raises.
namespace errc {
inline constexpr ErrorCode illegalFunctionCall = 5;
inline constexpr ErrorCode outOfMemory = 7;
inline constexpr ErrorCode outOfStringSpace = 14;
inline constexpr ErrorCode deviceTimeout = 24;
inline constexpr ErrorCode deviceFault = 25;
inline constexpr ErrorCode outOfPaper = 27;
inline constexpr ErrorCode fileNotFound = 53;
inline constexpr ErrorCode fileAlreadyOpen = 55;
inline constexpr ErrorCode deviceIoError = 57;
inline constexpr ErrorCode fileAlreadyExists = 58;
inline constexpr ErrorCode inputPastEndOfFile = 62;
inline constexpr ErrorCode badFileName = 64;
inline constexpr ErrorCode deviceUnavailable = 68;
inline constexpr ErrorCode permissionDenied = 70;
inline constexpr ErrorCode diskNotReady = 71;
inline constexpr ErrorCode diskMediaError = 72;
inline constexpr ErrorCode renameAcrossDisks = 74;
inline constexpr ErrorCode pathFileAccessError = 75;
inline constexpr ErrorCode pathNotFound = 76;
}  // namespace errc

}  // namespace vortelin
