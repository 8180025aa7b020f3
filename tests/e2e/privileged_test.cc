// A run with rights over other users' files (root here) in a spool that
// another user (nobody) owns and writes: it takes no VORTELIN.DAT that
// nobody could have written, and shows nothing of one it refuses. The same
// cases run as nobody in its own directory go as they always went.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>

#include "harness/program_test.h"

namespace vortelin::e2e {
namespace {

using namespace harness;

const std::vector<std::string> kSpool = {"SPOOL", "OUTBOUND", "PKT", "MSG"};
// What a root-only file holds, in the form of a configuration (CR line
// ends), so that a run that took it would show its first line.
const std::string kSecret =
    "API_TOKEN=s3cr3t-t0ken\r\nOUTBOUND\r\nPKT\r\nMSG\r\n";

// The user nobody, as the cases name it; the cases are skipped where the
// host has none.
RunAs nobody() { return nobodyUser().value_or(RunAs{65534, 65534}); }

std::string nobodyText() {
  return "uid " + std::to_string(nobody().uid) + " (nobody)";
}

const std::string kMend =
    " (mend it with: chown root: VORTELIN.DAT; chmod 644 VORTELIN.DAT)\n";

// The files of a case, made in the spool directory that nobody owns;
// `elsewhere` is a directory of root's with a root-only file "secret" and
// a packet of its own.
using MakeConfig = std::function<void(const ScratchDirectory& spool,
                                      const ScratchDirectory& elsewhere)>;

std::string upperCase(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

void chownTo(const std::string& path, const RunAs& user) {
  ASSERT_EQ(::lchown(path.c_str(), user.uid, user.gid), 0) << path;
}

struct ConfigCase {
  const char* name;
  MakeConfig make;
  // Standard error of root's run; empty when it saves the packet.
  std::string rootErrors;
  // Standard error of nobody's run; empty when it saves the packet.
  std::string nobodyErrors;
  int nobodyTrap = 75;  // the number of nobody's run when it does not
};

std::ostream& operator<<(std::ostream& out, const ConfigCase& c) {
  return out << c.name;
}

std::vector<ConfigCase> configCases() {
  return {
      {"RootsOwnFile",
       [](const ScratchDirectory& spool, const ScratchDirectory&) {
         spool.addFile("VORTELIN.DAT", configFile(kSpool));
       },
       "", ""},
      {"LinkOfNobodysToARootOnlyFile",
       [](const ScratchDirectory& spool, const ScratchDirectory& elsewhere) {
         std::filesystem::create_symlink(elsewhere / "secret",
                                         spool / "VORTELIN.DAT");
         chownTo(spool / "VORTELIN.DAT", nobody());
       },
       "vortelin: VORTELIN.DAT: a symbolic link, owned by " + nobodyText() +
           ", which a privileged run does not follow (put the file "
           "itself in its place, then: chown root: VORTELIN.DAT; chmod 644 "
           "VORTELIN.DAT)\n",
       "vortelin: VORTELIN.DAT: Permission denied\n"},
      {"OwnedByNobody",
       [](const ScratchDirectory& spool, const ScratchDirectory&) {
         spool.addFile("VORTELIN.DAT", configFile(kSpool));
         chownTo(spool / "VORTELIN.DAT", nobody());
       },
       "vortelin: VORTELIN.DAT: owned by " + nobodyText() +
           ", mode 0644; a privileged run reads only a file of root's or its "
           "own user's" +
           kMend,
       ""},
      {"GroupWritable",
       [](const ScratchDirectory& spool, const ScratchDirectory&) {
         spool.addFile("VORTELIN.DAT", configFile(kSpool));
         ASSERT_EQ(::chmod((spool / "VORTELIN.DAT").c_str(), 0664), 0);
       },
       "vortelin: VORTELIN.DAT: owned by uid 0 (root), mode 0664; a "
       "privileged run reads no file that group or others may write" +
           kMend,
       ""},
      {"WithASecondHardLink",
       [](const ScratchDirectory& spool, const ScratchDirectory&) {
         spool.addFile("VORTELIN.DAT", configFile(kSpool));
         ASSERT_EQ(
             ::link((spool / "VORTELIN.DAT").c_str(), (spool / "copy").c_str()),
             0);
       },
       "vortelin: VORTELIN.DAT: owned by uid 0 (root), mode 0644, 2 links; a "
       "privileged run reads no file with another name (make "
       "it a file of its own: cp VORTELIN.DAT VORTELIN.DAT.new && mv "
       "VORTELIN.DAT.new VORTELIN.DAT)\n",
       ""},
      // Names a directory of root's, where nobody may rename nothing.
      {"NobodysNamingARootDirectory",
       [](const ScratchDirectory& spool, const ScratchDirectory& elsewhere) {
         spool.addFile("VORTELIN.DAT", configFile({elsewhere.dosPath(),
                                                   "OUTBOUND", "PKT", "MSG"}));
         chownTo(spool / "VORTELIN.DAT", nobody());
       },
       "vortelin: VORTELIN.DAT: owned by " + nobodyText() +
           ", mode 0644; a privileged run reads only a file of root's or its "
           "own user's" +
           kMend,
       "", 58},
  };
}

class PrivilegedConfigTest : public ProgramTest,
                             public testing::WithParamInterface<ConfigCase> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped()) return;
    if (::geteuid() != 0 || !nobodyUser()) {
      GTEST_SKIP() << "needs root and a user nobody";
    }
    elsewhere_.addFile("secret", kSecret);
    ASSERT_EQ(::chmod((elsewhere_ / "secret").c_str(), 0600), 0);
    elsewhere_.addFile("OUTBOUND.PKT", "root's packet");
    scratch_.addFile("SPOOL/OUTBOUND.PKT", "packet");
    giveScratchTo(nobody());
    GetParam().make(scratch_, elsewhere_);
  }

  // Runs as `user` (root when none) and checks what it did: the packet
  // saved when `errors` is empty, refused with `trap` before a packet is
  // looked at otherwise; nothing of the secret shown, nothing of root's
  // directory touched.
  void runAndCheck(std::optional<RunAs> user, const std::string& errors,
                   int trap) {
    const Listing before = scratch_.list();
    const Listing rootsBefore = elsewhere_.list();
    RunSetup setup;
    setup.user = user;

    RunResult result = run(setup, errors);

    if (errors.empty()) {
      EXPECT_EQ(readable(result.output),
                readable(firstPacketSavedSecondAbsent()));
      Listing after = before;
      after.erase("SPOOL/OUTBOUND.PKT");
      after["SPOOL/OU060190.PKT"] = "packet";
      EXPECT_EQ(scratch_.list(), after);
    } else {
      if (trap == 58) {
        // A run that reads the file gets as far as the rename, which the
        // directory's permissions refuse.
        const std::string root = upperCase(elsewhere_.dosPath());
        EXPECT_EQ(readable(result.output),
                  readable(ExpectedReport()
                               .packet(root + "\\OUTBOUND.PKT")
                               .candidates({root + "\\OU060190.PKT"})
                               .trap(58)));
      } else {
        EXPECT_EQ(readable(result.output),
                  readable(ExpectedReport().trap(trap)));
      }
      EXPECT_EQ(scratch_.list(), before);
    }
    EXPECT_EQ(elsewhere_.list(), rootsBefore);

    // --check reads the file as the run does, and says no more of it.
    const Listing afterRun = scratch_.list();
    setup.directory = scratch_.path();
    setup.arguments = {"--check"};
    RunResult check = runProgram(setup, scratch_.besidePath(""));
    if (!user && !errors.empty()) {
      EXPECT_EQ(check.output, errors.substr(std::string("vortelin: ").size()) +
                                  "VORTELIN.DAT: a run would not work (1 "
                                  "problem above)\n");
      EXPECT_EQ(check.exitStatus, 1);
    }
    EXPECT_EQ(scratch_.list(), afterRun);
    for (const RunResult* run : {&result, &check}) {
      for (const std::string* stream : {&run->output, &run->errorOutput}) {
        EXPECT_EQ(upperCase(*stream).find("T0KEN"), std::string::npos)
            << *stream;
      }
    }
  }

  ScratchDirectory elsewhere_;
};

TEST_P(PrivilegedConfigTest, AsRootInNobodysDirectory) {
  runAndCheck(std::nullopt, GetParam().rootErrors, 75);
}

TEST_P(PrivilegedConfigTest, AsNobodyInItsOwnDirectory) {
  std::string errors = GetParam().nobodyErrors;
  if (GetParam().nobodyTrap == 58) {
    // The directory as it stands, not as DOS spells it.
    const std::string root = elsewhere_.path();
    errors = "vortelin: rename " + root + "/OUTBOUND.PKT to " + root +
             "/OU060190.PKT: Permission denied\n";
  }
  runAndCheck(nobody(), errors, GetParam().nobodyTrap);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrivilegedConfigTest,
                         testing::ValuesIn(configCases()),
                         [](const testing::TestParamInfo<ConfigCase>& info) {
                           return std::string(info.param.name);
                         });

// A user other than root who holds one capability over others' files is as
// privileged as root: it follows no link of its own to a file of root's,
// which CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH would let it read.
TEST_F(ProgramTest, AnyCapabilityOverOthersFilesIsPrivileged) {
  if (::geteuid() != 0 || !nobodyUser()) {
    GTEST_SKIP() << "needs root and a user nobody";
  }
  ScratchDirectory elsewhere;
  elsewhere.addFile("secret", kSecret);
  ASSERT_EQ(::chmod((elsewhere / "secret").c_str(), 0600), 0);
  scratch_.addFile("SPOOL/OUTBOUND.PKT", "packet");
  std::filesystem::create_symlink(elsewhere / "secret",
                                  scratch_ / "VORTELIN.DAT");
  giveScratchTo(nobody());
  const Listing before = scratch_.list();
  for (const char* capability : {"dac_override", "dac_read_search", "fowner"}) {
    SCOPED_TRACE(capability);
    RunSetup setup;
    // libfaketime would be set up by setpriv, as root, where the run then
    // cannot reach it; the run ends before it needs the date.
    setup.fixedDate = false;
    setup.program = "/usr/bin/setpriv";
    const std::string caps = std::string("+") + capability;
    setup.arguments = {"--reuid=" + std::to_string(nobody().uid),
                       "--regid=" + std::to_string(nobody().gid),
                       "--clear-groups",
                       "--inh-caps=" + caps,
                       "--ambient-caps=" + caps,
                       programPath()};

    RunResult result = run(
        setup,
        "vortelin: VORTELIN.DAT: a symbolic link, owned by " + nobodyText() +
            ", which a privileged run does not follow (put the file "
            "itself in its place, then: chown root: VORTELIN.DAT; chmod 644 "
            "VORTELIN.DAT)\n");

    EXPECT_EQ(readable(result.output), readable(ExpectedReport().trap(75)));
    EXPECT_EQ(scratch_.list(), before);
  }
}

// A packet directory reached through a symbolic link, the configuration
// root's own: the spool's directory SPOOL holds the link OUT to a directory
// elsewhere with a packet in it, spelled in other case than configured, so
// that only a listing finds it. A privileged run follows a link that
// another user could have set (it, or the directory holding it, belongs to
// that user) only into a directory of that user's; otherwise the packet
// directory counts as absent, standard error names the link and the
// configured name, nothing behind the link is opened or listed, and the
// status is 5. As nobody, the same spool goes as it always went.
enum class Owner { root, nobody };

// What was opened or read in a directory (the directory itself, or a file
// of it) while it was watched; an O_PATH open, which reads nothing, is not
// told.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& directory)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(::inotify_add_watch(fd_, directory.c_str(),
                                  IN_OPEN | IN_ACCESS | IN_ONLYDIR),
              0)
        << directory;
  }
  ~OpenWatch() { ::close(fd_); }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  // "open ." for the directory itself, "read NAME" for a file, one a line.
  std::string seen() {
    std::string told;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t length; (length = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        told += (event->mask & IN_OPEN) != 0 ? "open " : "read ";
        told += event->len > 0 ? event->name : ".";
        told += "\n";
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return told;
  }

 private:
  const int fd_;
};

struct LinkCase {
  const char* name;
  Owner holder;  // of SPOOL
  Owner link;    // of SPOOL/OUT
  Owner target;  // of the directory OUT leads to
  bool rootFollows;
};

std::ostream& operator<<(std::ostream& out, const LinkCase& c) {
  return out << c.name;
}

const LinkCase kLinkCases[] = {
    {"NobodysLinkInNobodysSpoolToRoots", Owner::nobody, Owner::nobody,
     Owner::root, false},
    {"RootsLinkInNobodysSpoolToRoots", Owner::nobody, Owner::root, Owner::root,
     false},
    {"NobodysLinkInRootsDirectoryToRoots", Owner::root, Owner::nobody,
     Owner::root, false},
    {"NobodysOwnLinkToItsOwn", Owner::nobody, Owner::nobody, Owner::nobody,
     true},
    {"RootsLinkInRootsDirectoryToNobodys", Owner::root, Owner::root,
     Owner::nobody, true},
};

class PrivilegedLinkTest : public ProgramTest,
                           public testing::WithParamInterface<LinkCase> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped()) return;
    if (::geteuid() != 0 || !nobodyUser()) {
      GTEST_SKIP() << "needs root and a user nobody";
    }
    const LinkCase& c = GetParam();
    target_.addFile(kThere, "packet there");
    chownAs(target_.path(), c.target);
    chownAs(target_ / kThere, c.target);
    scratch_.addDirectory("SPOOL");
    std::filesystem::create_symlink(target_.path(), scratch_ / "SPOOL/OUT");
    chownAs(scratch_ / "SPOOL", c.holder);
    chownAs(scratch_ / "SPOOL/OUT", c.link);
    writeConfig({"SPOOL\\OUT", "OUTBOUND", "PKT", "MSG"});
  }
  void chownAs(const std::string& path, Owner owner) {
    const RunAs user = owner == Owner::root ? RunAs{0, 0} : nobody();
    ASSERT_EQ(::lchown(path.c_str(), user.uid, user.gid), 0) << path;
  }

  // Runs as `user` (root when none) with --exit-status, the run following
  // the link when `follows`, and checks the report, standard error, the
  // status and the directory the link leads to.
  void runAndCheck(std::optional<RunAs> user, bool follows) {
    // Only root, or the owner of the directory there, may rename in it.
    const bool mayRename = !user || GetParam().target == Owner::nobody;
    RunSetup setup;
    setup.user = user;
    setup.arguments = {"--exit-status"};
    ExpectedReport report;
    report.packet("SPOOL\\OUT\\OUTBOUND.PKT");
    std::string errors;
    int status = 0;
    Listing there = target_.list();
    std::optional<OpenWatch> watch;
    if (!follows) watch.emplace(target_.path());
    if (!follows) {
      status = 5;
      report.notFound()
          .between()
          .packet("SPOOL\\OUT\\OUTBOUND.MSG")
          .notFound()
          .done();
      const std::string link =
          "the symbolic link SPOOL/OUT of " + ownerText(GetParam().link) +
          ", in a directory of " + ownerText(GetParam().holder) +
          ", leads to a directory of " + ownerText(GetParam().target) +
          ": a privileged run follows no link of another user's there\n";
      for (const char* ext : {"PKT", "MSG"}) {
        errors += std::string(
                      "vortelin: packet of configured name "
                      "SPOOL\\OUT\\OUTBOUND.") +
                  ext + " cannot be tested, so it is not saved: " + link;
      }
    } else if (mayRename) {
      report.candidates({"SPOOL\\OUT\\OU060190.PKT"})
          .between()
          .packet("SPOOL\\OUT\\OUTBOUND.MSG")
          .notFound()
          .done();
      there.erase(kThere);
      there["OU060190.PKT"] = "packet there";
    } else {
      status = 1;
      report.candidates({"SPOOL\\OUT\\OU060190.PKT"}).trap(58);
      errors =
          "vortelin: rename SPOOL/OUT/OutBound.Pkt to SPOOL/OUT/OU060190.PKT: "
          "Permission denied\n";
    }

    RunResult result = runEndingWith(status, setup, errors);

    if (!follows) {
      EXPECT_EQ(watch->seen(), "") << "behind the link";
    }
    EXPECT_EQ(readable(result.output), readable(report));
    EXPECT_EQ(target_.list(), there);
    if (follows) return;
    // The dry run and --check tell of the link the same way, --check as a
    // problem; none looks behind the link, so no spelling found there is
    // told.
    setup.arguments = {"-n", "--exit-status"};
    watch.emplace(target_.path());
    runEndingWith(5, setup,
                  errors +
                      "vortelin: dry run: nothing was renamed; the report "
                      "shows what a run would do\n");
    EXPECT_EQ(watch->seen(), "") << "behind the link";
    setup.arguments = {"--check"};
    watch.emplace(target_.path());
    const RunResult check = runEndingWith(1, setup, "");
    EXPECT_EQ(watch->seen(), "") << "behind the link";
    EXPECT_NE(check.output.find("packet of configured name "
                                "SPOOL\\OUT\\OUTBOUND.PKT: cannot be "
                                "tested, so a run does not save it: the "
                                "symbolic link SPOOL/OUT of "),
              std::string::npos)
        << check.output;
    EXPECT_EQ(check.output.find("OutBound"), std::string::npos) << check.output;
    EXPECT_EQ(target_.list(), there);
  }
  // The packet in the directory that OUT leads to.
  static constexpr const char* kThere = "OutBound.Pkt";
  static std::string ownerText(Owner owner) {
    return owner == Owner::root ? "uid 0 (root)" : nobodyText();
  }

  ScratchDirectory target_;
};

TEST_P(PrivilegedLinkTest, AsRoot) {
  // root's own directory there is root's alone.
  if (GetParam().target == Owner::root) {
    ASSERT_EQ(::chmod(target_.path().c_str(), 0700), 0);
  }
  runAndCheck(std::nullopt, GetParam().rootFollows);
}

TEST_P(PrivilegedLinkTest, AsNobodyAsAlways) {
  giveScratchTo(nobody());
  chownAs(scratch_ / "VORTELIN.DAT", Owner::nobody);
  runAndCheck(nobody(), true);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrivilegedLinkTest,
                         testing::ValuesIn(kLinkCases),
                         [](const testing::TestParamInfo<LinkCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vortelin::e2e
