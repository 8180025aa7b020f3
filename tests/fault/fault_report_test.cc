// The built program meeting refusals and device failures of the host: the
// number that each one is reported with, and that no packet is harmed. The
// faults are injected into the C library calls of the program.

#include <gtest/gtest.h>

#include <string_view>

#include "harness/fault_test.h"

namespace vortelin::fault {
namespace {

using namespace harness;

struct FaultCase {
  const char* name;
  std::string faults;  // VORTELIN_FAULTS
  Listing files;       // beside VORTELIN.DAT
  std::string report;  // " at address ????:????" stands for any location
  Listing after;
  std::string strike;       // a line of the strike log that must be there
  std::string errors = "";  // standard error: the cause
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c) {
  return out << c.name;
}

const std::vector<std::string> kConfig = {"SPOOL\\", "OUTBOUND", "PKT", "MSG"};
const Listing kPacket = {{"SPOOL/OUTBOUND.PKT", "packet"}};
const Listing kRenamed = {{"SPOOL/OU060190.PKT", "packet"}};
const Listing kPacketWaiting = {
    {"SPOOL/.vortelin/uclient.1.0000000000000000+OUTBOUND.PKT+OU060190.PKT",
     "packet"}};
const Listing kPacketAndKept = {{"SPOOL/OUTBOUND.PKT", "packet"},
                                {"SPOOL/OU060190.PKT", "kept"}};

// The first packet shown, its first candidate shown, then error `code`.
std::string failedRename(int code) {
  return ExpectedReport()
      .packet("SPOOL\\OUTBOUND.PKT")
      .candidates({"SPOOL\\OU060190.PKT"})
      .trap(code);
}

std::string failedProbeOfPacket(int code) {
  return ExpectedReport().packet("SPOOL\\OUTBOUND.PKT").trap(code);
}

std::string failedConfig(int code) { return ExpectedReport().trap(code); }

std::vector<FaultCase> faultCases() {
  return {
      // The rename.
      {"RenameOnAReadOnlyFileSystem", "renameat2=EROFS", kPacket,
       failedRename(70), kPacket, "renameat2 EROFS",
       "vortelin: rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: "
       "Read-only file system\n"},
      {"RenameMeetsADeviceFailure", "renameat2=EIO", kPacket, failedRename(57),
       kPacket, "renameat2 EIO",
       "vortelin: rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: "
       "Input/output error\n"},
      {"RenameOnADriveWithoutMedium", "renameat2=ENOMEDIUM", kPacket,
       failedRename(71), kPacket, "renameat2 ENOMEDIUM",
       "vortelin: rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: "
       "No medium found\n"},
      {"RenameAcrossDevices", "renameat2=EXDEV", kPacket, failedRename(74),
       kPacket, "renameat2 EXDEV",
       "vortelin: rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: "
       "Invalid cross-device link\n"},
      {"RenameDenied", "renameat2=EACCES", kPacket, failedRename(58), kPacket,
       "renameat2 EACCES",
       "vortelin: rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: "
       "Permission denied\n"},
      {"RenameWithoutNoReplaceLinksFromTheStash", "renameat2=EINVAL", kPacket,
       firstPacketSavedSecondAbsent(), kRenamed, "renameat2 EINVAL"},
      {"RenameWithoutLinksRenamesFromTheStash", "renameat2=EINVAL;linkat=EPERM",
       kPacket, firstPacketSavedSecondAbsent(), kRenamed, "linkat EPERM"},
      // A packet taken that cannot get its new name waits in the queue for
      // the next run; a full disk is 5.
      {"LinkFallbackKeepsThePacketWaitingWhenTheLinkFails",
       "renameat2=EINVAL;linkat@OU060190.PKT=EIO", kPacket, failedRename(57),
       kPacketWaiting,
       "linkat EIO uclient.1.0000000000000000+OUTBOUND.PKT+OU060190.PKT -> "
       "OU060190.PKT",
       "vortelin: rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: "
       "Input/output error\n"},
      {"RenameFallbackKeepsThePacketWaitingWhenTheRenameFails",
       "renameat2=EINVAL;linkat=EPERM;renameat@OU060190.PKT=EIO/1", kPacket,
       failedRename(57), kPacketWaiting,
       "renameat EIO uclient.1.0000000000000000+OUTBOUND.PKT+OU060190.PKT -> "
       "OU060190.PKT",
       "vortelin: rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: "
       "Input/output error\n"},
      {"FallbackOnAFullDiskKeepsThePacketWaiting",
       "renameat2=EINVAL;linkat@OU060190.PKT=ENOSPC", kPacket, failedRename(5),
       kPacketWaiting,
       "linkat ENOSPC uclient.1.0000000000000000+OUTBOUND.PKT+OU060190.PKT -> "
       "OU060190.PKT",
       "vortelin: rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: "
       "No space left on device\n"},
      {"FallbackLeavesThePacketWhenItCannotBeTaken",
       "renameat2=EINVAL;renameat=EIO", kPacket, failedRename(57), kPacket,
       "renameat EIO OUTBOUND.PKT -> "
       "uclient.1.0000000000000000+OUTBOUND.PKT+OU060190.PKT",
       "vortelin: rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: "
       "Input/output error\n"},
      // Once the packet stands under its new name, what is left is told,
      // and the packet is saved.
      {"QueueNameThatCannotBeRemovedIsTold",
       "renameat2=EINVAL;unlinkat@uclient=EIO",
       kPacket,
       firstPacketSavedSecondAbsent(),
       {{"SPOOL/OU060190.PKT", "packet"},
        {"SPOOL/.vortelin/uclient.1.0000000000000000+OUTBOUND.PKT+OU060190.PKT",
         "packet"}},
       "unlinkat EIO",
       "vortelin: SPOOL/OUTBOUND.PKT saved as SPOOL/OU060190.PKT, but in "
       "SPOOL: .vortelin/uclient.1.0000000000000000+OUTBOUND.PKT+OU060190.PKT "
       "could not be removed: Input/output error\n"},
      {"QueueThatCannotBeRemovedIsTold",
       "renameat2=EINVAL;unlinkat@.vortelin=EPERM",
       kPacket,
       firstPacketSavedSecondAbsent(),
       {{"SPOOL/OU060190.PKT", "packet"}, {"SPOOL/.vortelin/", ""}},
       "unlinkat EPERM .vortelin",
       "vortelin: SPOOL/OUTBOUND.PKT saved as SPOOL/OU060190.PKT, but in "
       "SPOOL: the empty queue .vortelin could not be removed: Operation not "
       "permitted\n"},
      {"RenameWithoutAWorkingDirectory", "getcwd=ENOENT", kPacket,
       failedRename(68), kPacket, "getcwd ENOENT",
       "vortelin: rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: "
       "the working directory cannot be used\n"},

      // The existence test.
      {"PacketOnADriveWithoutMedium", "openat@OUTBOUND.PKT=ENOMEDIUM", kPacket,
       failedProbeOfPacket(71), kPacket, "openat ENOMEDIUM OUTBOUND.PKT",
       "vortelin: SPOOL/OUTBOUND.PKT: No medium found\n"},
      // A file gone between the look and the reopen through /proc, as a
      // path-based file system over a changing directory says it, is
      // absent (the first reopen is that of VORTELIN.DAT).
      {"PacketGoneBeforeItsReopenIsAbsent", "open@/proc/self/fd/=ENOENT/1",
       kPacket, neitherPacketFound(), kPacket, "open ENOENT /proc/self/fd/",
       ""},
      {"PacketStaleAtItsReopenIsAbsent", "open@/proc/self/fd/=ESTALE/1",
       kPacket, neitherPacketFound(), kPacket, "open ESTALE /proc/self/fd/",
       ""},
      {"PacketOnAMediumOfUnknownType", "openat@OUTBOUND.PKT=EMEDIUMTYPE",
       kPacket, failedProbeOfPacket(72), kPacket,
       "openat EMEDIUMTYPE OUTBOUND.PKT",
       "vortelin: SPOOL/OUTBOUND.PKT: Wrong medium type\n"},
      {"CandidateMeetsADeviceFailure", "openat@OU060190.PKT=EIO", kPacket,
       failedRename(57), kPacket, "openat EIO OU060190.PKT",
       "vortelin: SPOOL/OU060190.PKT: Input/output error\n"},
      {"DirectoryReadFailsWhileACandidateIsLookedFor", "getdents64@SPOOL=EIO",
       kPacket, failedRename(57), kPacket, "getdents64 EIO",
       "vortelin: list SPOOL: Input/output error\n"},
      {"DirectoryReadOnADriveWithoutMedium", "getdents64@SPOOL=ENOMEDIUM",
       kPacket, failedRename(71), kPacket, "getdents64 ENOMEDIUM",
       "vortelin: list SPOOL: No medium found\n"},
      // Refused even a look at (as in a spool this user may not search):
      // absent on the screen, and said to be untested.
      {"UnreadablePacketIsAbsent", "openat@OUTBOUND.PKT=EACCES", kPacket,
       neitherPacketFound(), kPacket, "openat EACCES OUTBOUND.PKT",
       "vortelin: packet SPOOL/OUTBOUND.PKT cannot be tested, so it is not "
       "saved: this user may not search or list SPOOL or a directory above "
       "it (Permission denied)\n"},
      // It counts as absent, but the rename never replaces it.
      {"UnreadableCandidateIsNeverOverwritten", "openat@OU060190.PKT=EACCES",
       kPacketAndKept, failedRename(58), kPacketAndKept,
       "openat EACCES OU060190.PKT",
       "vortelin: rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: "
       "the new name is taken\n"},

      // The configuration file.
      {"ConfigurationLockedByAnotherProgram", "openat@VORTELIN.DAT=EAGAIN",
       kPacket, failedConfig(70), kPacket, "openat EAGAIN VORTELIN.DAT",
       "vortelin: VORTELIN.DAT: Resource temporarily unavailable\n"},
      {"ConfigurationAccessDenied", "openat@VORTELIN.DAT=EACCES", kPacket,
       failedConfig(75), kPacket, "openat EACCES VORTELIN.DAT",
       "vortelin: VORTELIN.DAT: Permission denied\n"},
      {"ConfigurationWithoutAFreeDescriptor", "openat@VORTELIN.DAT=EMFILE",
       kPacket, failedConfig(53), kPacket, "openat EMFILE VORTELIN.DAT",
       "vortelin: VORTELIN.DAT: Too many open files\n"},
      {"ConfigurationPathNotADirectory", "openat@VORTELIN.DAT=ENOTDIR", kPacket,
       failedConfig(76), kPacket, "openat ENOTDIR VORTELIN.DAT",
       "vortelin: VORTELIN.DAT: Not a directory\n"},
      {"ConfigurationOnADriveWithoutMedium", "openat@VORTELIN.DAT=ENOMEDIUM",
       kPacket, failedConfig(71), kPacket, "openat ENOMEDIUM VORTELIN.DAT",
       "vortelin: VORTELIN.DAT: No medium found\n"},
      {"ConfigurationReadMeetsADeviceFailure", "read@VORTELIN.DAT=EIO", kPacket,
       failedConfig(57), kPacket, "read EIO",
       "vortelin: read VORTELIN.DAT: Input/output error\n"},
      {"ConfigurationReadLocked", "read@VORTELIN.DAT=EAGAIN", kPacket,
       failedConfig(70), kPacket, "read EAGAIN",
       "vortelin: read VORTELIN.DAT: Resource temporarily "
       "unavailable\n"},
      {"ConfigurationReadRefused", "read@VORTELIN.DAT=EISDIR", kPacket,
       failedConfig(75), kPacket, "read EISDIR",
       "vortelin: read VORTELIN.DAT: Is a directory\n"},
      {"ConfigurationCloseMeetsADeviceFailure", "close@VORTELIN.DAT=EIO",
       kPacket, failedConfig(57), kPacket, "close EIO",
       "vortelin: close VORTELIN.DAT: Input/output error\n"},

      // Standard output, redirected to a file.
      {"RefusedWritesAreIgnored", "write=ENOSPC", kPacket, "", kRenamed,
       "write ENOSPC"},
      // The bell of the trap's report fails: the untrapped report follows.
      {"DeviceFailureWhileTheTrapReports",
       "openat@VORTELIN.DAT=EACCES;write@\\x07=EIO", kPacket,
       ExpectedReport().raw(
           "\r\n\r\nDevice I/O error in line No line number in module "
           "VORTELIN at address ????:????\r\n"),
       kPacket, "write EIO \\x07",
       "vortelin: write to standard output: Input/output error\n"},
      // The configuration file cannot be closed when the run ends after the
      // trap's report: the untrapped report follows it.
      {"DeviceFailureWhileTheRunEnds",
       "read@VORTELIN.DAT=EIO;close@VORTELIN.DAT=EIO", kPacket,
       ExpectedReport().trap(57).raw(
           "\r\nDevice I/O error in line No line number in module "
           "VORTELIN at address ????:????\r\n"),
       kPacket, "close EIO",
       "vortelin: close VORTELIN.DAT: Input/output error\n"},
      {"DeviceFailureOfEveryWrite", "write=EIO", kPacket, "", kPacket,
       "write EIO", "vortelin: write to standard output: Input/output error\n"},
  };
}

// `output` with the location of an untrapped report made "????:????".
std::string withoutLocation(std::string output) {
  const std::string lead = " at address ";
  const std::size_t at = output.find(lead);
  if (at == std::string::npos || output.size() < at + lead.size() + 9) {
    return output;
  }
  std::string_view location(output.data() + at + lead.size(), 9);
  for (std::size_t i = 0; i < location.size(); ++i) {
    const char c = location[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (i == 4 ? c != ':' : !hex) return output;
  }
  output.replace(at + lead.size(), 9, "????:????");
  return output;
}

// `listing` with the directories of its files added.
Listing withDirectories(Listing listing) {
  for (const auto& [name, contents] : Listing(listing)) {
    for (std::size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
      listing[name.substr(0, slash + 1)] = "";
    }
  }
  return listing;
}

class FaultReportTest : public FaultTest,
                        public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultReportTest, NumberReportedAndPacketsUnharmed) {
  const FaultCase& c = GetParam();
  writeConfig(kConfig);
  scratch_.create(c.files);

  RunResult result = run(faulty(c.faults), c.errors);

  EXPECT_EQ(readable(withoutLocation(result.output)), readable(c.report));
  Listing files = scratch_.list();
  EXPECT_EQ(files["VORTELIN.DAT"], configFile(kConfig));
  files.erase("VORTELIN.DAT");
  EXPECT_EQ(files, withDirectories(c.after));
  EXPECT_NE(strikes().find(c.strike), std::string::npos)
      << "the fault did not strike; struck:\n"
      << strikes();
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultReportTest,
                         testing::ValuesIn(faultCases()),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vortelin::fault
