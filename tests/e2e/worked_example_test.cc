// The worked example: OUTBOUND.PKT arrives while OU060190.PKT and
// OU060190.PK2 are already kept; it becomes OU060190.PK3, and OUTBOUND.MSG is
// reported absent. The same run with the spool named in each way a user
// may write it.

#include <gtest/gtest.h>

#include "harness/program_test.h"

namespace vortelin::e2e {
namespace {

using namespace harness;

// How line 1 of VORTELIN.DAT names the spool directory.
enum class SpoolForm {
  relative,      // SPOOL\ .
  relativeBare,  // spool, without the closing backslash
  driveAndPath,  // c:\tmp\vt123456\spool\ .
  hostPath,      // /tmp/vt123456/SPOOL
};

struct Form {
  const char* name;
  SpoolForm form;
};

class WorkedExampleTest : public ProgramTest,
                          public testing::WithParamInterface<Form> {
 protected:
  // Line 1 of the configuration, and the directory prefix that the report
  // then shows.
  std::pair<std::string, std::string> spoolLine() const {
    switch (GetParam().form) {
      case SpoolForm::relative:
        return {"SPOOL\\", "SPOOL\\"};
      case SpoolForm::relativeBare:
        return {"spool", "SPOOL\\"};
      case SpoolForm::driveAndPath: {
        std::string dos = scratch_.dosPath();
        std::string lower;
        for (char c : dos) lower += static_cast<char>(std::tolower(c));
        std::string upper;
        for (char c : dos) upper += static_cast<char>(std::toupper(c));
        return {lower + "\\spool\\", upper + "\\SPOOL\\"};
      }
      case SpoolForm::hostPath: {
        std::string upper;
        for (char c : scratch_.path()) {
          upper += static_cast<char>(std::toupper(c));
        }
        return {scratch_.path() + "/SPOOL", upper + "/SPOOL\\"};
      }
    }
    return {};
  }
};

TEST_P(WorkedExampleTest, ThirdCandidateIsTakenAndMessageIsAbsent) {
  const auto [line, shown] = spoolLine();
  writeConfig({line, "OUTBOUND", "PKT", "MSG"});
  scratch_.create({{"SPOOL/OUTBOUND.PKT", "the new packet"},
                   {"SPOOL/OU060190.PKT", "kept first"},
                   {"SPOOL/OU060190.PK2", "kept second"}});

  RunResult result = run();

  std::string expected =
      ExpectedReport()
          .packet(shown + "OUTBOUND.PKT")
          .candidates({shown + "OU060190.PKT", shown + "OU060190.PK2",
                       shown + "OU060190.PK3"})
          .between()
          .packet(shown + "OUTBOUND.MSG")
          .notFound()
          .done();
  EXPECT_EQ(readable(result.output), readable(expected));
  EXPECT_EQ(scratch_.list("SPOOL"),
            (Listing{{"OU060190.PKT", "kept first"},
                     {"OU060190.PK2", "kept second"},
                     {"OU060190.PK3", "the new packet"}}));
  EXPECT_EQ(
      scratch_.list(),
      (Listing{{"SPOOL/", ""},
               {"SPOOL/OU060190.PKT", "kept first"},
               {"SPOOL/OU060190.PK2", "kept second"},
               {"SPOOL/OU060190.PK3", "the new packet"},
               {"VORTELIN.DAT", configFile({line, "OUTBOUND", "PKT", "MSG"})}}))
      << "the program writes no file of its own";
}

INSTANTIATE_TEST_SUITE_P(
    SpoolForms, WorkedExampleTest,
    testing::Values(Form{"Relative", SpoolForm::relative},
                    Form{"RelativeLowerCaseWithoutBackslash",
                         SpoolForm::relativeBare},
                    Form{"DriveLetterAndFullPath", SpoolForm::driveAndPath},
                    Form{"HostPath", SpoolForm::hostPath}),
    [](const testing::TestParamInfo<Form>& info) { return info.param.name; });

// The packets lie in the working directory itself when line 1 is empty.
TEST_F(ProgramTest, EmptyDirectoryLineMeansTheWorkingDirectory) {
  writeConfig({"", "OUTBOUND", "PKT", "MSG"});
  scratch_.create({{"OUTBOUND.PKT", "packet"}, {"OUTBOUND.MSG", "message"}});

  RunResult result = run();

  EXPECT_EQ(readable(result.output), readable(ExpectedReport()
                                                  .packet("OUTBOUND.PKT")
                                                  .candidates({"OU060190.PKT"})
                                                  .between()
                                                  .packet("OUTBOUND.MSG")
                                                  .candidates({"OU060190.MSG"})
                                                  .done()));
  Listing files = scratch_.list();
  files.erase("VORTELIN.DAT");
  EXPECT_EQ(files,
            (Listing{{"OU060190.PKT", "packet"}, {"OU060190.MSG", "message"}}));
}

// The date is the local date: the same instant is 1 June in UTC and already
// 2 June east of it.
TEST_F(ProgramTest, DateIsTheLocalDate) {
  writeConfig({"", "OUTBOUND", "PKT", "MSG"});
  scratch_.create({{"OUTBOUND.PKT", "packet"}});

  RunSetup setup;
  setup.dateTime = "644283000";  // 1990-06-01 23:30:00 UTC
  setup.environment = {"TZ=JST-9"};
  RunResult result = run(setup);

  EXPECT_EQ(readable(result.output), readable(ExpectedReport()
                                                  .packet("OUTBOUND.PKT")
                                                  .candidates({"OU060290.PKT"})
                                                  .between()
                                                  .packet("OUTBOUND.MSG")
                                                  .notFound()
                                                  .done()));
}

}  // namespace
}  // namespace vortelin::e2e
