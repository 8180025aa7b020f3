/*
 * Pins the numbering of failures to literal values: host answers in each operation, verdicts on a
 * name, the raising of a failed output write, and the texts. The host table is walked row by row,
 * and a size check at its end makes a kind added before deviceFailure without a row fail. Expected
 * numbers are written out instead of taken from errc, so a changed constant shows up as well.
 */
#include "services/run_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vortelin {
namespace {

// Every answer of the host, and the number it raises in each operation
// (0: none).
struct Row {
  // The rows give just a kind, which converts to a HostError; the number depends on the kind
  // alone.
  HostError error;
  // The rows fill these five fields by position, so their order has to match the columns below.
  ErrorCode openConfig;
  ErrorCode readOrCloseConfig;
  ErrorCode exists;
  ErrorCode rename;
  ErrorCode output;
};

using E = HostError;
// clang-format off
const Row rows[] = {
    // error                   open read exists rename output
    {E::none,                  0,   0,   0,     0,     0},
    {E::savedButLeft,          0,   0,   0,     0,     0},
    {E::notFound,              53,  75,  0,     53,    0},
    {E::pathNotFound,          76,  75,  0,     76,    0},
    {E::alreadyExists,         53,  75,  0,     58,    0},
    {E::accessDenied,          75,  75,  0,     58,    0},
    {E::unreadable,            75,  75,  0,     58,    0},
    {E::isDirectory,           75,  75,  0,     58,    0},
    {E::notRegularFile,        75,  75,  0,     5,     0},
    {E::sharingOrLock,         70,  70,  0,     70,    0},
    {E::crossDevice,           53,  75,  0,     74,    0},
    {E::noSuchDrive,           53,  75,  0,     68,    0},
    {E::noCurrentDirectory,    68,  75,  0,     68,    0},
    {E::aboveRoot,             53,  75,  0,     64,    0},
    {E::heldOpen,              53,  75,  0,     55,    0},
    {E::noMemory,              7,   75,  0,     5,     0},
    {E::noSpace,               53,  75,  0,     5,     0},
    {E::stashUnusable,         53,  75,  0,     75,    0},
    {E::hostIncomplete,        53,  75,  5,     5,     0},
    {E::untrustedFile,         75,  75,  0,     5,     0},
    {E::unsafeLink,            53,  75,  0,     76,    0},
    {E::other,                 53,  75,  0,     5,     0},
    {E::writeProtected,        70,  70,  70,    70,    70},
    {E::driveNotReady,         71,  71,  71,    71,    71},
    {E::unknownMedia,          72,  72,  72,    72,    72},
    {E::deviceFailure,         57,  57,  57,    57,    57},
};
// clang-format on

TEST(ErrorNumberForTest, EveryHostAnswerInEveryOperation) {
  for (const Row& row : rows) {
    // Adds the kind's value to a failure message, which would otherwise not tell which row went
    // wrong.
    SCOPED_TRACE(static_cast<int>(row.error.kind()));
    EXPECT_EQ(errorNumberFor(HostOperation::openConfig, row.error),
              row.openConfig);
    EXPECT_EQ(errorNumberFor(HostOperation::readOrCloseConfig, row.error),
              row.readOrCloseConfig);
    EXPECT_EQ(errorNumberFor(HostOperation::exists, row.error), row.exists);
    EXPECT_EQ(errorNumberFor(HostOperation::rename, row.error), row.rename);
    EXPECT_EQ(errorNumberFor(HostOperation::output, row.error), row.output);
  }
  // Kinds count from 0 and deviceFailure is the last, so its value plus 1 is the number of kinds:
  // 25 + 1 = 26 rows.
  EXPECT_EQ(std::size(rows),
            static_cast<std::size_t>(HostError::Kind::deviceFailure) + 1)
      << "a row for every answer";
}

// 0 lets the rename go ahead. Only a missing current directory has a number of its own; any other
// verdict but ok gives 64.
TEST(ErrorNumberForTest, EveryVerdictOfAFullForm) {
  EXPECT_EQ(errorNumberFor(NameVerdict::ok), 0);
  EXPECT_EQ(errorNumberFor(NameVerdict::badName), 64);
  EXPECT_EQ(errorNumberFor(NameVerdict::noCurrentDirectory), 68);
}

TEST(RaiseOutputFailureTest, OnlyAFailingDeviceRaisesAndTellsOfTheWrite) {
  // Both calls have to return, as success and an ordinary refused write are 0 in the output
  // column. An exception from either would escape the test body and fail it.
  raiseOutputFailure(HostError::none);
  raiseOutputFailure(HostError(HostError::other, EPIPE));
  try {
    raiseOutputFailure(HostError(HostError::deviceFailure, EIO));
    // Reached only if the call above returns; without it, a failure that was never raised would
    // pass unnoticed.
    ADD_FAILURE() << "nothing raised";
  } catch (const RunError& failure) {
    EXPECT_EQ(failure.code, 57);
    // The wording is fixed in raiseOutputFailure, not built from the errno passed in.
    EXPECT_EQ(failure.cause.text(),
              "write to standard output: Input/output error");
    // Located at the write's caller, not in the helper.
    EXPECT_STREQ(failure.where.file_name(), __FILE__);
  }
}

TEST(ErrorTextTest, EveryNumberHasItsText) {
  const struct {
    ErrorCode code;
    const char* text;
  } table[] = {
      {5, "Illegal function call"},   {7, "Out of memory"},
      {14, "Out of string space"},    {24, "Device timeout"},
      {25, "Device fault"},           {27, "Out of paper"},
      {53, "File not found"},         {55, "File already open"},
      {57, "Device I/O error"},       {58, "File already exists"},
      {62, "Input past end of file"}, {64, "Bad file name"},
      {68, "Device unavailable"},     {70, "Permission denied"},
      {71, "Disk not ready"},         {72, "Disk-media error"},
      {74, "Rename across disks"},    {75, "Path/File access error"},
      {76, "Path not found"},
  };
  int withText = 0;
  for (const auto& row : table) EXPECT_EQ(errorText(row.code), row.text);
  // Looks from the other side: a text added to the error table without a row here makes the count
  // exceed 19.
  for (ErrorCode code = 1; code <= 255; ++code) {
    if (errorText(code) != "Unprintable error") ++withText;
  }
  EXPECT_EQ(withText, static_cast<int>(std::size(table)));
  // Samples below, between and above the numbers in use, each of which must give the fallback.
  EXPECT_EQ(errorText(1), "Unprintable error");
  EXPECT_EQ(errorText(60), "Unprintable error");
  EXPECT_EQ(errorText(254), "Unprintable error");
}

}  // namespace
}  // namespace vortelin
